-- sqlfluff:dialect:bigquery
SELECT * EXCEPT (secret) FROM `project.dataset.users` WHERE active;
SELECT ARRAY<INT64>[1, 2, 3] AS xs;
SELECT u.id, tag FROM `p.d.users` AS u, UNNEST(u.tags) AS tag WITH OFFSET AS pos;
SELECT SAFE_CAST(x AS INT64) FROM t QUALIFY ROW_NUMBER() OVER (PARTITION BY id ORDER BY ts) = 1;
SELECT STRUCT(1 AS a, 'x' AS b) AS s;
MERGE dataset.target t USING dataset.source s ON t.id = s.id WHEN MATCHED THEN DELETE;
SELECT * FROM t FOR SYSTEM_TIME AS OF TIMESTAMP_SUB(CURRENT_TIMESTAMP(), INTERVAL 1 HOUR);
SELECT bits[OFFSET(0)] AS first_bit FROM `p.d.flags`;
SELECT myfn([1, 2, 3]) AS r;
SELECT * FROM my-project.sales.orders WHERE id = 1;
SELECT BIGNUMERIC '0' AS zero;
SELECT NUMERIC '1.5' AS one_half;
CREATE TABLE d.ext WITH CONNECTION `p.us.conn` OPTIONS (uris = ['gs://b/x.csv']) AS SELECT 1 AS x;
CREATE TABLE FUNCTION d.recent_orders(n INT64) AS SELECT * FROM d.orders LIMIT 10;
DROP TABLE FUNCTION d.recent_orders;
CREATE TEMP FUNCTION add_one(x INT64) AS (x + 1);
IF (SELECT COUNT(*) FROM d.orders) > 0 THEN
  DELETE FROM d.orders WHERE total < 0;
END IF;
FOR r IN (SELECT id FROM d.orders) DO
  INSERT INTO d.audit (id) VALUES (r.id);
END FOR;
WHILE (SELECT COUNT(*) FROM d.queue) > 0 DO
  DELETE FROM d.queue WHERE id = 1;
END WHILE;
LOOP
  LEAVE;
END LOOP;
DECLARE n INT64 DEFAULT 0;
SET n = n + 1;
BEGIN TRANSACTION;
COMMIT TRANSACTION;
TRUNCATE TABLE d.staging;
ALTER TABLE d.orders ADD COLUMN note STRING;
SELECT o.id FROM d.orders o JOIN d.customers c ON CAST(o.cid AS STRING) = CAST(c.id AS STRING);
SELECT o.id FROM d.orders o JOIN d.customers c ON LOWER(o.email) = LOWER(c.email);
ASSERT (SELECT COUNT(*) FROM d.orders) > 0 AS 'orders expected';
EXPORT DATA OPTIONS (uri = 'gs://b/out-*.csv', format = 'CSV') AS SELECT * FROM d.orders;
INSERT INTO d.orders (id, total) VALUES (1, 2.5);
UPDATE d.orders SET total = 0 WHERE id = 1;
LOAD DATA INTO d.orders_raw FROM FILES (format = 'CSV', uris = ['gs://b/orders-*.csv']);
DROP SNAPSHOT TABLE d.orders_snap;
SELECT id FROM d.a UNION ALL BY NAME SELECT id FROM d.b;
SELECT id FROM d.a FULL UNION ALL BY NAME ON (id) SELECT id FROM d.b;
FROM d.orders |> WHERE total > 1 |> AGGREGATE COUNT(*) AS n GROUP BY customer_id |> ORDER BY n DESC;
SELECT o.id, item FROM d.orders o, o.items AS item;
SELECT * FROM d.orders TABLESAMPLE SYSTEM (10 PERCENT);
SELECT name FROM d.products WHERE name LIKE 'Spec\'s%';
