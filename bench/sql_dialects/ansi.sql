-- sqlfluff:dialect:ansi
SELECT d.name, COUNT(*) AS n FROM departments d LEFT OUTER JOIN employees e ON e.dept_id = d.id GROUP BY d.name HAVING COUNT(*) > 2;
UPDATE employees SET salary = salary * 1.1 WHERE CURRENT OF emp_cursor;
DELETE FROM employees WHERE id NOT IN (SELECT id FROM keep);
INSERT INTO archive SELECT * FROM employees WHERE left_at IS NOT NULL;
SELECT name FROM a UNION ALL SELECT name FROM b ORDER BY name;
SELECT CASE WHEN x > 0 THEN 'p' WHEN x < 0 THEN 'n' ELSE 'z' END FROM t;
CREATE VIEW v AS SELECT id FROM t WHERE flag = 1;
