-- A small installation for tests, applied after wattlore.sql: two areas, three live
-- adapters and a removed one, two history columns of the UPS type, one alarm
-- definition, one receiver, operators beside the administrator, and alarm intervals
-- closed and open (with either marker). Adapters listen on loopback addresses only.

-- The tests build their dictionary and definitions themselves, on these few rows in
-- place of the installation's; the seeded history columns stay, but for the battery
-- count, which tests add where they need it.
DELETE FROM t_warncond;
DELETE FROM t_warndefine;
DELETE FROM t_param;
ALTER TABLE t_batterymonitor_history DROP COLUMN BatteryCount;

INSERT INTO t_area (a_id, a_name, a_memo, a_index, a_preid) VALUES
  (3001, 'Server room', '', 1, 3000),
  (3002, 'Office', 'second floor', 2, 3000);

INSERT INTO t_ambrel (ab_id, ab_name, ab_code, ab_t_id, a_id, ab_ip, ab_mac, ab_port, ab_clock, ab_pwd,
                      ab_savetime, ab_enable, ab_memo, ab_dischargetime, ab_delflag, ab_updatetime) VALUES
  (1, 'UPS-A', 101, 1, 3001, '127.0.0.11', '00-11-22-33-44-01', 7001, 10, 'verify01', 5, 1, '', 1.50, 0, NULL),
  (2, 'UPS-B', 102, 10, 3001, '127.0.0.12', '00-11-22-33-44-02', 7001, 10, 'verify02', 5, 1, '', 0, 0, NULL),
  (3, 'Battery-C', 103, 12, 3002, '127.0.0.13', '', 7001, 10, '', 0, 1, 'memo', 0, 0, NULL),
  (4, 'Old UPS', 104, 1, 3002, '127.0.0.14', '', 7001, 10, '', 0, 1, '', 0, 1, '2024-01-02 03:04:05');

INSERT INTO t_param (p_index, p_id, p_cmdup, ab_t_id, dt_id, ls_type, p_fieldname, p_fieldtype, p_fielddesc,
                     p_unit, p_adjustk, p_listshow) VALUES
  (1, 1, 6, 1, 1, 1, 'InputVoltage', 9, 'Input voltage', 'V', 0.01, 1),
  (2, 3, 6, 1, 1, 1, 'OutputVoltage', 9, 'Output voltage', 'V', 0.01, 1);

INSERT INTO t_warndefine (wd_index, wd_id, ab_t_id, dt_id, wd_name, wd_cancelname, wd_level, wd_cancellevel,
                          wd_enable, wd_warncontent, wd_warncontent2, wd_warntime, wd_spacetime) VALUES
  (1, 6, 1, 1, 'Mains failure', 'Mains restored', 4, 1, 1, 'Mains failure', 'Mains restored', 3, 5);

INSERT INTO t_userwarn (uw_id, U_name, wt_id, uw_target, uw_memo) VALUES
  (1, 'Duty operator', 6, 'duty@example.invalid', 'night shift');

INSERT INTO t_user (u_id, u_name, u_password) VALUES
  (7, 'AdMiN', ''),
  (8, 'operator', '');

INSERT INTO t_warnevent (we_id, wd_id, ab_id, we_occurtime, we_canceltime) VALUES
  (1, 6, 1, '2024-03-05 07:03:09', '2024-03-05 08:00:00'),
  (2, 6, 1, '2024-3-6 7:3:9', '0000-01-01 00:00:00'),
  (3, 6, 2, '2024-03-06 07:03:09', '0001-01-01 00:00:00');
