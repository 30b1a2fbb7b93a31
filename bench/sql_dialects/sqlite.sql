-- sqlfluff:dialect:sqlite
UPDATE OR IGNORE settings SET value = 'x' WHERE key = 'k';
UPDATE OR REPLACE settings SET value = 'y' WHERE key = 'j';
UPDATE OR ABORT t SET a = 1 WHERE b = 2;
INSERT OR REPLACE INTO settings (key, value) VALUES ('k', 'v');
INSERT INTO t (a) VALUES (1) ON CONFLICT (a) DO UPDATE SET a = excluded.a WHERE a > 0;
CREATE TABLE IF NOT EXISTS kv (k TEXT PRIMARY KEY, v BLOB) WITHOUT ROWID;
SELECT k FROM kv WHERE k GLOB 'a*' LIMIT 5 OFFSET 2;
DELETE FROM kv WHERE k IN (SELECT k FROM old);
PRAGMA foreign_keys = ON;
SELECT a, b FROM t1 NATURAL JOIN t2;
