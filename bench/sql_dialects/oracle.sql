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
