-- Alarm definitions of a single-phase UPS (adapter type 1) and a few of the
-- three-phase type (10), with the parameters they test, for the tests and the
-- benchmark of the alarm module. Applied after the schema's fixtures.

-- Areas: 3002 lies under 3001, which lies under the root.
UPDATE t_area SET a_preid = 3001 WHERE a_id = 3002;
INSERT INTO t_area (a_id, a_name, a_memo, a_index, a_preid) VALUES (3003, 'Lab', '', 3, 3000);

-- Device 5: a single-phase UPS in 3002.
INSERT INTO t_ambrel (ab_id, ab_name, ab_code, ab_t_id, a_id, ab_ip, ab_mac, ab_port, ab_clock, ab_pwd,
                      ab_savetime, ab_enable, ab_memo, ab_dischargetime, ab_delflag, ab_updatetime) VALUES
  (5, 'UPS-E', 105, 1, 3002, '127.0.0.15', '00-11-22-33-44-05', 7001, 10, '', 0, 1, '', 0, 0, NULL);

-- Its switches (3 not in use; 1 and 2 carry the two environment sensors) and signals
-- (2 and 1 in use as inputs; 4 is an output).
INSERT INTO t_devPowerSwitch (ab_id, ab_t_id, p_way, p_id, p_use, p_fielddesc, p_type, th_id, p_command) VALUES
  (5, 1, 1, 215, 1, 'Switch 1', 0, 1, 0),
  (5, 1, 2, 216, 1, 'Switch 2', 0, 2, 0),
  (5, 1, 3, 217, 0, 'Switch 3', 0, 0, 0),
  (5, 1, 4, 218, 1, 'Switch 4', 0, 0, 0);
INSERT INTO t_devsignalparam (ab_id, ab_t_id, wd_id, p_id, s_use, s_way, s_type, s_name) VALUES
  (5, 1, 15, 36736, 1, 1, 0, 'Door'),
  (5, 1, 15, 36737, 1, 2, 0, 'Smoke'),
  (5, 1, 0, 36738, 0, 3, 0, 'Water'),
  (5, 1, 0, 36739, 1, 4, 2, 'Relay');

-- Parameters of type 1 (device type 1); p_index 1 (input voltage) and 2 come with the
-- schema's fixtures.
INSERT INTO t_param (p_index, p_id, p_cmdup, ab_t_id, dt_id, ls_type, p_fieldname, p_fieldtype, p_fielddesc,
                     p_unit, p_adjustk, p_listshow) VALUES
  (10, 4, 6, 1, 1, 1, 'OutputLoad', 5, 'Load', '%', 1, 1),
  (11, 5, 6, 1, 1, 1, 'Frequency', 5, 'Frequency', 'Hz', 0.01, 1),
  (12, 6, 6, 1, 1, 1, 'BatteryVoltage', 5, 'Battery voltage', 'V', 0.01, 1),
  (13, 7, 6, 1, 1, 1, 'UpsTemperature', 5, 'UPS temperature', 'C', 1, 1),
  (14, 8, 6, 1, 1, 1, 'BatteryCapacity', 5, 'Battery capacity', '%', 1, 1),
  (15, 125, 6, 1, 1, 2, 'EnviTemp1', 5, 'Temperature 1', 'C', 0.01, 1),
  (16, 126, 6, 1, 1, 2, 'EnviHum1', 5, 'Humidity 1', '%', 0.01, 1),
  (17, 127, 6, 1, 1, 2, 'EnviTemp2', 5, 'Temperature 2', 'C', 0.01, 1),
  (18, 128, 6, 1, 1, 2, 'EnviHum2', 5, 'Humidity 2', '%', 0.01, 1),
  (19, 32769, 6, 1, 1, 3, 'UpsOff', 3, 'UPS shut down', '', 1, 1),
  (20, 32770, 6, 1, 1, 3, 'SelfTest', 3, 'Self-test running', '', 1, 1),
  (21, 32772, 6, 1, 1, 3, 'UpsFault', 3, 'UPS fault', '', 1, 1),
  (22, 32773, 6, 1, 1, 3, 'Bypass', 3, 'Bypass', '', 1, 1),
  (23, 32775, 6, 1, 1, 3, 'MainsFail', 3, 'Mains failure', '', 1, 1),
  (24, 32774, 6, 1, 1, 3, 'BatteryLow', 3, 'Battery voltage low', '', 1, 1),
  (25, 32799, 6, 1, 1, 3, 'LinkLost', 3, 'Device connection lost', '', 1, 1),
  (26, 36767, 6, 1, 1, 3, 'SignalBoard', 3, 'Signal board alarm', '', 1, 1),
  (27, 217, 6, 1, 1, 4, 'Switch3', 3, 'Switch 3', '', 1, 1),
  (28, 32898, 6, 1, 1, 4, 'Switch3State', 3, 'Switch 3 state', '', 1, 1),
  (29, 36737, 6, 1, 1, 4, 'Signal2', 3, 'Smoke', '', 1, 1),
  (30, 4101, 15, 1, 1, 0, '', 5, 'Link state', '', 1, 0);

-- Parameters of type 10 (device type 10).
INSERT INTO t_param (p_index, p_id, p_cmdup, ab_t_id, dt_id, ls_type, p_fieldname, p_fieldtype, p_fielddesc,
                     p_unit, p_adjustk, p_listshow) VALUES
  (50, 125, 6, 10, 10, 2, 'EnviTemp1', 5, 'Temperature 1', 'C', 0.01, 1),
  (51, 126, 6, 10, 10, 2, 'EnviHum1', 5, 'Humidity 1', '%', 0.01, 1),
  (52, 127, 6, 10, 10, 2, 'EnviTemp2', 5, 'Temperature 2', 'C', 0.01, 1),
  (53, 128, 6, 10, 10, 2, 'EnviHum2', 5, 'Humidity 2', '%', 0.01, 1),
  (54, 32773, 6, 10, 10, 3, 'Bypass', 3, 'Bypass', '', 1, 1);

-- Definitions. wd_index 1 (alarm 6, mains failure, level 4) comes with the schema's
-- fixtures. Alarm 2 is information (level 1); 17 is never cancelled; 20 waits 30 s;
-- 12 needs two values; 30 has no condition.
INSERT INTO t_warndefine (wd_index, wd_id, ab_t_id, dt_id, wd_name, wd_cancelname, wd_level, wd_cancellevel,
                          wd_enable, wd_continue, wd_delay) VALUES
  (10, 1, 1, 1, 'UPS shut down', 'UPS on', 3, 1, 1, 0, 0),
  (11, 2, 1, 1, 'Self-test', 'Self-test end', 1, 1, 1, 0, 0),
  (12, 3, 1, 1, 'UPS fault', 'UPS fault cleared', 4, 1, 1, 0, 0),
  (13, 4, 1, 1, 'Bypass', 'Inverter', 3, 1, 1, 0, 0),
  (14, 5, 1, 1, 'Battery low', 'Battery normal', 4, 1, 1, 0, 0),
  (15, 7, 1, 1, 'Overload', 'Load normal', 3, 1, 1, 0, 0),
  (16, 8, 1, 1, 'Capacity low', 'Capacity normal', 2, 1, 1, 0, 0),
  (17, 9, 1, 1, 'UPS hot', 'UPS temperature normal', 2, 1, 1, 0, 0),
  (18, 10, 1, 1, 'Frequency low', 'Frequency normal', 2, 1, 1, 0, 0),
  (19, 11, 1, 1, 'Frequency high', 'Frequency normal', 2, 1, 1, 0, 0),
  (20, 12, 1, 1, 'Battery exhausted', 'Battery recovered', 4, 1, 1, 0, 0),
  (21, 13, 1, 1, 'Switch 3 off', 'Switch 3 on', 2, 1, 1, 0, 0),
  (22, 14, 1, 1, 'Switch 3 tripped', 'Switch 3 reset', 2, 1, 1, 0, 0),
  (23, 15, 1, 1, 'Smoke', 'Smoke cleared', 3, 1, 1, 0, 0),
  (24, 16, 1, 1, 'Signal board alarm', 'Signal board normal', 3, 1, 1, 0, 0),
  (25, 17, 1, 1, 'Connection to the UPS lost', '', 4, 1, 1, 1, 0),
  (26, 20, 1, 1, 'Mains failure for 30 s', 'Mains restored', 4, 1, 1, 0, 30),
  (27, 991, 1, 1, 'Humidity 2 low', 'Humidity 2 normal', 2, 1, 1, 0, 0),
  (28, 992, 1, 1, 'Temperature 2 low', 'Temperature 2 normal', 2, 1, 1, 0, 0),
  (29, 993, 1, 1, 'Humidity 2 high', 'Humidity 2 normal', 2, 1, 1, 0, 0),
  (30, 994, 1, 1, 'Temperature 2 high', 'Temperature 2 normal', 2, 1, 1, 0, 0),
  (31, 961, 1, 1, 'Humidity 1 low', 'Humidity 1 normal', 2, 1, 1, 0, 0),
  (32, 962, 1, 1, 'Temperature 1 low', 'Temperature 1 normal', 2, 1, 1, 0, 0),
  (33, 963, 1, 1, 'Humidity 1 high', 'Humidity 1 normal', 2, 1, 1, 0, 0),
  (34, 964, 1, 1, 'Temperature 1 high', 'Temperature 1 normal', 2, 1, 1, 0, 0),
  (35, 995, 1, 1, 'Adapter offline', 'Adapter online', 4, 1, 1, 0, 0),
  (36, 30, 1, 1, 'Not configured', '', 2, 1, 1, 0, 0),
  (40, 991, 10, 10, 'Humidity 2 low', 'Humidity 2 normal', 2, 1, 1, 0, 0),
  (41, 961, 10, 10, 'Humidity 1 low', 'Humidity 1 normal', 2, 1, 1, 0, 0),
  (42, 992, 10, 10, 'Temperature 2 low', 'Temperature 2 normal', 2, 1, 1, 0, 0),
  (43, 4, 10, 10, 'Bypass', 'Inverter', 3, 1, 1, 0, 0);

INSERT INTO t_warncond (wd_id, p_index, wc_mask, wc_value1, wc_value2) VALUES
  (6, 23, 5, 1, 0),
  (1, 19, 5, 1, 0),
  (2, 20, 5, 1, 0),
  (3, 21, 5, 1, 0),
  (4, 22, 5, 1, 0),
  (5, 24, 5, 1, 0),
  (7, 10, 1, 90, 0),
  (8, 14, 3, 20, 0),
  (9, 13, 1, 40, 0),
  (10, 11, 3, 4700, 0),
  (11, 11, 1, 5300, 0),
  (12, 12, 3, 2000, 0),
  (12, 23, 5, 1, 0),
  (13, 27, 5, 0, 0),
  (14, 28, 5, 1, 0),
  (15, 29, 5, 1, 0),
  (16, 26, 6, 0, 0),
  (17, 25, 5, 1, 0),
  (20, 23, 5, 1, 0),
  (991, 18, 3, 2000, 0),
  (992, 17, 3, 1000, 0),
  (993, 18, 1, 8000, 0),
  (994, 17, 1, 3500, 0),
  (961, 16, 3, 2000, 0),
  (962, 15, 3, 1000, 0),
  (963, 16, 1, 8000, 0),
  (964, 15, 1, 3500, 0),
  (995, 30, 5, 1, 0),
  (991, 53, 3, 2000, 0),
  (961, 51, 3, 2000, 0),
  (992, 52, 3, 1000, 0),
  (4, 54, 5, 1, 0);
