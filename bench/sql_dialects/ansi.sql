-- sqlfluff:dialect:ansi
SELECT d.name, COUNT(*) AS n FROM departments d LEFT OUTER JOIN employees e ON e.dept_id = d.id GROUP BY d.name HAVING COUNT(*) > 2;
UPDATE employees SET salary = salary * 1.1 WHERE CURRENT OF emp_cursor;
DELETE FROM employees WHERE id NOT IN (SELECT id FROM keep);
INSERT INTO archive SELECT * FROM employees WHERE left_at IS NOT NULL;
SELECT name FROM a UNION ALL SELECT name FROM b ORDER BY name;
SELECT CASE WHEN x > 0 THEN 'p' WHEN x < 0 THEN 'n' ELSE 'z' END FROM t;
CREATE VIEW v AS SELECT id FROM t WHERE flag = 1;
CREATE TABLE customers (id INT PRIMARY KEY, name VARCHAR(50) NOT NULL, region_id INT REFERENCES regions (id));
CREATE TABLE orders (id INT PRIMARY KEY, customer_id INT, total DECIMAL(10, 2), CONSTRAINT fk_cust FOREIGN KEY (customer_id) REFERENCES customers (id));
ALTER TABLE orders ADD CONSTRAINT fk_region FOREIGN KEY (region_id) REFERENCES regions (id);
ALTER TABLE orders ADD COLUMN created TIMESTAMP DEFAULT CURRENT_TIMESTAMP;
ALTER TABLE orders DROP CONSTRAINT fk_region;
CREATE INDEX ix_orders_cust ON orders (customer_id);
DROP TABLE staging_orders;
INSERT INTO orders (id, customer_id, total) VALUES (1, 2, 10.5);
UPDATE orders SET total = total * 2 WHERE id = 1;
DELETE FROM orders WHERE id = 2;
SELECT o.id FROM orders o JOIN customers c ON CAST(o.customer_id AS VARCHAR(10)) = CAST(c.id AS VARCHAR(10));
SELECT o.id FROM orders o JOIN customers c ON lower(o.note) = lower(c.name);
SELECT o.id FROM orders o JOIN customers c ON o.customer_id IS NOT DISTINCT FROM c.id;
WITH big AS (SELECT id FROM orders WHERE total > 100) SELECT * FROM big;
GRANT SELECT ON orders TO reporting;
REVOKE SELECT ON orders FROM reporting;
SELECT 'abc'
'def' FROM orders;
SELECT o.total AS cross FROM orders o;
START TRANSACTION;
SAVEPOINT before_cleanup;
ROLLBACK TO SAVEPOINT before_cleanup;
COMMIT;
SELECT name FROM customers WHERE id IN (SELECT customer_id FROM orders) ORDER BY name FETCH FIRST 5 ROWS ONLY;
REPLACE VIEW recent_orders AS SELECT id FROM orders;
COLLECT STATISTICS ON orders COLUMN (customer_id);
DELETE * FROM orders WHERE id = 1;
SET QUERY_BAND = 'app=orders;'
UPDATE FOR SESSION VOLATILE;
