-- sqlfluff:dialect:clickhouse
SELECT * FROM a ANY LEFT JOIN b USING id;
SELECT * FROM a ALL INNER JOIN b USING (id);
SELECT * FROM a LEFT SEMI JOIN b ON a.id = b.id;
SELECT * FROM a LEFT ANTI JOIN b ON a.id = b.id;
SELECT * FROM a ASOF LEFT JOIN b ON a.k = b.k AND a.t >= b.t;
SELECT * FROM a GLOBAL INNER JOIN b ON a.id = b.id;
SELECT * FROM a JOIN b USING a_id, b_id;
SELECT * FROM a PASTE JOIN b;
SELECT count() FROM hits WHERE EventDate >= today() - 7 GROUP BY UserID WITH TOTALS;
SELECT uniqExact(UserID) FROM hits SAMPLE 1 / 10;
