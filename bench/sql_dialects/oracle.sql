-- sqlfluff:dialect:oracle
UPDATE projects p SET p.staff = p.staff MULTISET UNION DISTINCT CAST(MULTISET(SELECT s.name FROM staff s WHERE s.project_id = p.id) AS name_list) WHERE p.id = 1;
SELECT employee_id, manager_id FROM employees START WITH manager_id IS NULL CONNECT BY PRIOR employee_id = manager_id;
SELECT e.name, d.name FROM employees e, departments d WHERE e.dept_id = d.id(+);
MERGE INTO bonuses b USING (SELECT employee_id, salary FROM employees) e ON (b.employee_id = e.employee_id)
WHEN MATCHED THEN UPDATE SET b.bonus = e.salary * 0.1
WHEN NOT MATCHED THEN INSERT (b.employee_id, b.bonus) VALUES (e.employee_id, e.salary * 0.05);
SELECT NVL(commission, 0) FROM employees WHERE ROWNUM <= 10;
SELECT id FROM a MINUS SELECT id FROM b;
DELETE FROM employees WHERE CURRENT OF emp_cursor;
SELECT * FROM orders ORDER BY amount DESC FETCH FIRST 5 ROWS WITH TIES;
ALTER PROCEDURE refresh_stats COMPILE;
ALTER SESSION ENABLE COMMIT IN PROCEDURE;
ALTER TABLE items ADD (note VARCHAR2(100), qty NUMBER(18));
ALTER TABLE items MODIFY (note VARCHAR2(200));
ALTER TABLE items ADD CONSTRAINT fk_p FOREIGN KEY (parent_id) REFERENCES parents (id);
CREATE TABLE children (id NUMBER PRIMARY KEY, parent_id NUMBER REFERENCES parents (id));
SELECT a FROM items WHERE 3 < = 5;
SELECT * FROM emp@remote_db;
INSERT ALL INTO audit_a (id) VALUES (1) INTO audit_b (id) VALUES (2) SELECT * FROM dual;
INSERT INTO items (id, note) VALUES (1, 'x');
UPDATE items SET note = 'y' WHERE id = 1;
DELETE FROM items WHERE id = 2;
TRUNCATE TABLE items_tmp;
DROP TABLE items_tmp PURGE;
CREATE INDEX ix_items_note ON items (note);
DROP INDEX ix_items_note;
SELECT o.id FROM orders o JOIN customers c ON TO_CHAR(o.cid) = TO_CHAR(c.id);
SELECT o.id FROM orders o JOIN customers c ON UPPER(o.code) = UPPER(c.code);
GRANT SELECT ON items TO reporter;
REVOKE SELECT ON items FROM reporter;
COMMIT;
SAVEPOINT sp1;
ROLLBACK TO SAVEPOINT sp1;
SELECT id, name FROM emp START WITH mgr IS NULL CONNECT BY PRIOR id = mgr ORDER SIBLINGS BY name;
SELECT * FROM sales PARTITION (sales_q1);
SELECT s.amount FROM sales PARTITION FOR (DATE '2020-01-01') s;
SELECT * FROM sales SAMPLE (10) s;
SELECT * FROM tabl#e1;
CREATE EDITIONING VIEW items_ev AS (SELECT id FROM items);
CREATE OR REPLACE NO FORCE VIEW items_v AS SELECT id FROM items;
DECLARE
  TYPE t_ids IS TABLE OF NUMBER;
  ids t_ids;
BEGIN
  SELECT id BULK COLLECT INTO ids FROM emp;
END;
/
