-- sqlfluff:dialect:mysql
UPDATE orders o, customers c SET o.region = c.region WHERE o.customer_id = c.id;
UPDATE LOW_PRIORITY items SET qty = qty - 1 WHERE id = 5 ORDER BY id LIMIT 1;
DELETE o FROM orders o JOIN customers c ON o.customer_id = c.id WHERE c.closed = 1;
SELECT SQL_CALC_FOUND_ROWS id FROM items USE INDEX (ix_qty) WHERE qty > 0 LIMIT 10, 20;
INSERT INTO counters (k, n) VALUES ('a', 1) ON DUPLICATE KEY UPDATE n = n + 1;
CREATE TABLE t1 (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
SELECT a.id FROM a STRAIGHT_JOIN b ON a.id = b.id;
SELECT id INTO @x FROM items WHERE id = 1;
REPLACE INTO items (id, qty) VALUES (1, 2);
SELECT GROUP_CONCAT(DISTINCT name ORDER BY name SEPARATOR ',') FROM people GROUP BY dept WITH ROLLUP;
