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
SELECT SQL_NO_CACHE id FROM items;
SELECT DISTINCTROW name FROM items;
SELECT id FROM items PARTITION (p1);
CHECK TABLE items;
REPAIR TABLE items;
CREATE TABLE children (id INT PRIMARY KEY, parent_id INT, FOREIGN KEY (parent_id) REFERENCES parents (id) ON DELETE CASCADE);
ALTER TABLE items ADD COLUMN created DATETIME DEFAULT NOW();
ALTER TABLE items ADD INDEX ix_name (name);
ALTER TABLE items MODIFY COLUMN name VARCHAR(100) NOT NULL;
DROP TABLE IF EXISTS items_tmp;
TRUNCATE TABLE items_tmp;
DROP PREPARE stmt1;
PREPARE stmt1 FROM 'SELECT 1';
DEALLOCATE PREPARE stmt1;
EXPLAIN DELETE FROM items;
EXPLAIN ANALYZE SELECT * FROM items;
SELECT a.id FROM a JOIN b ON CAST(a.id AS CHAR) = CAST(b.id AS CHAR);
SELECT a.id FROM a JOIN b ON LOWER(a.email) = LOWER(b.email);
SELECT 'abc' 'def';
START TRANSACTION;
COMMIT;
CREATE TABLE versioned (id INT) WITH SYSTEM VERSIONING;
INSERT INTO items PARTITION (p1) (id, qty) VALUES (7, 1);
LOAD DATA INFILE '/tmp/items.csv' INTO TABLE items FIELDS TERMINATED BY ',';
RENAME TABLE items TO items_old;
SET @top = (SELECT max(qty) FROM items);
INSERT INTO items (id, qty) VALUES (1, 2) AS new ON DUPLICATE KEY UPDATE qty = new.qty;
VALUES ROW(1, 2), ROW(3, 4) ORDER BY 1 LIMIT 1;
ALTER VIEW items_v AS SELECT id FROM items;
CREATE TABLE items_like LIKE items;
CREATE EVENT purge ON SCHEDULE EVERY 1 DAY DO DELETE FROM items WHERE qty = 0;
DELIMITER //
CREATE PROCEDURE count_up(IN n INT)
BEGIN
  DECLARE i INT DEFAULT 0;
  IF n > 1 THEN
    SELECT 1;
  ELSE
    SELECT 2;
  END IF;
  REPEAT
    SET i = i + 1;
  UNTIL i > n END REPEAT;
  lbl: LOOP
    SET i = i - 1;
    IF i < 0 THEN LEAVE lbl; END IF;
  END LOOP lbl;
END //
DELIMITER ;
SELECT name FROM products WHERE name LIKE 'Spec\'s%';
SELECT p.1st_price, p.2nd_price FROM products p;
SELECT 'foo' 'bar' AS joined FROM products;
CREATE PROCEDURE restock() BEGIN IF @low THEN IF @open THEN UPDATE products SET qty = qty + 10 WHERE qty < 5; END IF; END IF; END;
