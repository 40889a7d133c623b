-- Demo adapters for scripts/run: three single-phase UPS adapters on loopback
-- addresses, answered by SimAdapters; their dictionary, status texts and alarms are the
-- installation's (wattlore.sql). Applied at every start; rows that are there stay.
INSERT IGNORE INTO t_area (a_id, a_name, a_memo, a_index, a_preid) VALUES (3001, 'Demo room', '', 1, 3000);

INSERT IGNORE INTO t_ambrel (ab_id, ab_name, ab_code, ab_t_id, a_id, ab_ip, ab_mac, ab_port, ab_clock, ab_pwd,
                             ab_savetime, ab_enable, ab_memo, ab_dischargetime, ab_delflag, ab_updatetime) VALUES
  (1, 'Demo UPS 1', 101, 1, 3001, '127.0.0.21', '', 7002, 10, '', 1, 1, '', 0, 0, NULL),
  (2, 'Demo UPS 2', 102, 1, 3001, '127.0.0.22', '', 7002, 10, '', 1, 1, '', 0, 0, NULL),
  (3, 'Demo UPS 3', 103, 1, 3001, '127.0.0.23', '', 7002, 10, '', 1, 1, '', 0, 0, NULL);

-- The mains-failure definition and dictionary rows that earlier versions of this demo
-- added beside the installation's would raise every alarm twice.
DELETE FROM t_warncond WHERE wd_id = 6 AND p_index = 3;
DELETE FROM t_warndefine WHERE wd_index = 1 AND wd_id = 6 AND ab_t_id = 1;
DELETE FROM t_param WHERE p_index IN (1, 2, 3) AND p_fieldname IN ('InputVoltage', 'OutputVoltage', 'MainsFail');
