-- sqlfluff:dialect:postgres
WITH RECURSIVE tree(id, parent) AS (
    SELECT id, parent FROM nodes WHERE parent IS NULL
    UNION ALL
    SELECT n.id, n.parent FROM nodes n JOIN tree t ON n.parent = t.id
) SEARCH DEPTH FIRST BY id SET ordercol
  CYCLE id SET is_cycle USING path
SELECT * FROM tree ORDER BY ordercol;
SELECT * FROM scores ORDER BY score DESC FETCH FIRST 3 ROWS WITH TIES;
CREATE INDEX ix_name ON people (lower(name) text_pattern_ops, age DESC NULLS LAST);
CREATE TABLE measurements (id int, v float8[]) WITH (fillfactor = 70);
UPDATE accounts SET (balance, updated) = (SELECT sum(x), now() FROM ledger WHERE ledger.acc = accounts.id) WHERE id = 1;
UPDATE grid SET cells[4] = 0 WHERE id = 2;
DELETE FROM jobs WHERE CURRENT OF job_cursor;
SELECT * FROM (a JOIN b ON a.id = b.id) JOIN c ON c.id = b.id;
INSERT INTO items (id, tags) VALUES (1, ARRAY['x', 'y']) ON CONFLICT (id) DO UPDATE SET tags = excluded.tags;
SELECT data @? '$.a ? (@ > 1)' FROM docs;
SELECT * FROM json_to_record('{"a":1}') AS (a int, b text);
SELECT DISTINCT ON (k) k, v FROM kv ORDER BY k, v DESC;
CREATE TABLE customers (id int PRIMARY KEY, name text NOT NULL, region_id int REFERENCES regions (id));
ALTER TABLE orders ADD COLUMN m timestamptz DEFAULT now();
ALTER TABLE orders ADD CONSTRAINT f FOREIGN KEY (customer_id) REFERENCES customers (id);
EXPLAIN DROP TABLE orders;
EXPLAIN DELETE FROM orders;
EXPLAIN ANALYZE DELETE FROM orders WHERE id = 1;
CREATE FUNCTION add_one(x int) RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT x + 1; END;
SELECT o.id FROM orders o JOIN customers c ON o.customer_id::text = c.id::text;
SELECT o.id FROM orders o JOIN customers c ON lower(o.email) = lower(c.email);
SELECT o.id FROM orders o JOIN customers c ON o.customer_id IS NOT DISTINCT FROM c.id;
SELECT limit AS renamed FROM settings;
SELECT 'first line'
' - next line' AS joined;
truncate table if exists temp_orders;
DROP TABLE IF EXISTS temp_orders;
BEGIN;
COMMIT;
PREPARE q AS SELECT * FROM orders WHERE id = $1;
DEALLOCATE q;
SELECT a OPERATOR(pg_catalog.+) b FROM pairs;
SELECT j IS JSON, j IS NOT JSON OBJECT, j IS JSON ARRAY WITH UNIQUE KEYS FROM docs;
SELECT * FROM items AS i TABLESAMPLE SYSTEM (10) REPEATABLE (1);
VALUES (1), (2) ORDER BY 1 LIMIT 1;
COPY (SELECT id FROM items) TO '/tmp/items.csv';
CREATE TABLE pairs_copy AS VALUES (1, 2);
SELECT * FROM items USING SAMPLE 10%;
PIVOT cities ON year USING sum(population) GROUP BY country;
UNPIVOT monthly_sales ON jan, feb, mar INTO NAME month VALUE sales;
CREATE TABLE places (id int, geom GEOMETRY(GEOMETRY, 4326));
SELECT U&'d!0061t!+000061' UESCAPE '!' AS word, 'foo'
  'bar' AS joined FROM places;
ALTER VIEW items_v OWNER TO app_owner;
ALTER MATERIALIZED VIEW order_totals SET (autovacuum_enabled = false);
ALTER SEQUENCE order_ids OWNER TO app_owner;
ALTER TYPE mood ADD ATTRIBUTE intensity int;
ALTER INDEX orders_customer_idx RENAME TO orders_by_customer;
ALTER TABLE orders SET SCHEMA archive;
COPY order_lines FROM '/tmp/order_lines.csv' WITH (FORMAT csv);
MERGE INTO ONLY orders USING staged_orders s ON (s.id = orders.id) WHEN MATCHED THEN DELETE;
WITH moved AS (UPDATE orders SET status = 'moved' RETURNING *) DELETE FROM order_lines WHERE order_id IN (SELECT id FROM moved);
PREPARE reset_status AS UPDATE orders SET status = 'new';
CREATE RULE log_changes AS ON UPDATE TO orders DO ALSO UPDATE audit SET touched = true;
CREATE RULE split_insert AS ON INSERT TO orders_v DO INSTEAD (INSERT INTO orders VALUES (new.id); INSERT INTO audit VALUES (new.id));
SELECT id FROM orders FOR NO KEY
UPDATE;
TABLE orders ORDER BY 1;
SELECT partition FROM partitions;
SELECT * FROM orders JOIN items USING (id) AS j;
SELECT coalesce((SELECT max(id) FROM items), 0);
SELECT * FROM orders ORDER BY name USING ~<~;
SELECT name COLLATE archive.english FROM customers;
UPDATE orders SET total = 0 WHERE id = 1 RETURNING OLD.total;
SELECT * FROM ROWS FROM (generate_series(1, 3), generate_series(1, 2)) AS g(a, b);
SELECT COLLATION FOR (name), name IS NFC NORMALIZED FROM customers;
SELECT * FROM orders WHERE placed_at BETWEEN SYMMETRIC timestamp(0) without time zone 'now' AND date '2024-01-01';
SELECT interval '90' minute to second(2), total !=- 1 FROM orders GROUP BY DISTINCT ROLLUP (region, total);
