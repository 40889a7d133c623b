-- Demo installation for scripts/run: three UPS adapters on loopback addresses answered
-- by SimAdapters, two history columns, and a mains failure alarm. Applied at every
-- start; rows that are there already stay as they are.
INSERT IGNORE INTO t_area (a_id, a_name, a_memo, a_index, a_preid) VALUES (3001, 'Demo room', '', 1, 3000);

INSERT IGNORE INTO t_ambrel (ab_id, ab_name, ab_code, ab_t_id, a_id, ab_ip, ab_mac, ab_port, ab_clock, ab_pwd,
                             ab_savetime, ab_enable, ab_memo, ab_dischargetime, ab_delflag, ab_updatetime) VALUES
  (1, 'Demo UPS 1', 101, 1, 3001, '127.0.0.21', '', 7002, 10, '', 1, 1, '', 0, 0, NULL),
  (2, 'Demo UPS 2', 102, 1, 3001, '127.0.0.22', '', 7002, 10, '', 1, 1, '', 0, 0, NULL),
  (3, 'Demo UPS 3', 103, 1, 3001, '127.0.0.23', '', 7002, 10, '', 1, 1, '', 0, 0, NULL);

ALTER TABLE t_ups_history ADD COLUMN IF NOT EXISTS InputVoltage DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN IF NOT EXISTS OutputVoltage DOUBLE NULL DEFAULT NULL;
ALTER TABLE t_ups_history ADD COLUMN IF NOT EXISTS MainsFail DOUBLE NULL DEFAULT NULL;
INSERT IGNORE INTO t_param (p_index, p_id, p_cmdup, ab_t_id, dt_id, ls_type, p_fieldname, p_fieldtype, p_fielddesc,
                            p_unit, p_adjustk, p_listshow) VALUES
  (1, 1, 6, 1, 1, 1, 'InputVoltage', 9, 'Input voltage', 'V', 0.01, 1),
  (2, 3, 6, 1, 1, 1, 'OutputVoltage', 9, 'Output voltage', 'V', 0.01, 1),
  (3, 32775, 6, 1, 1, 3, 'MainsFail', 3, 'Mains failure', '', 1, 1);

INSERT IGNORE INTO t_warndefine (wd_index, wd_id, ab_t_id, dt_id, wd_name, wd_cancelname, wd_level, wd_cancellevel,
                                 wd_enable, wd_warncontent, wd_warncontent2) VALUES
  (1, 6, 1, 1, 'Mains failure', 'Mains restored', 4, 1, 1, 'Mains failure', 'Mains restored');
INSERT INTO t_warncond (wd_id, p_index, wc_mask, wc_value1, wc_value2)
  SELECT 6, 3, 5, 1, 0 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM t_warncond WHERE wd_id = 6);
