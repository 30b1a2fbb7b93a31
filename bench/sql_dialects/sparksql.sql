-- sqlfluff:dialect:sparksql
SELECT id, v FROM events DISTRIBUTE BY id SORT BY v;
SELECT id FROM events CLUSTER BY id;
SELECT id, v FROM events SORT BY v DESC;
SELECT * FROM VALUES (1, 'a'), (2, 'b') AS t(id, name);
SELECT * FROM VALUES 1, 2, 3;
SELECT id, tag FROM events LATERAL VIEW explode(tags) t AS tag;
SELECT id, k, v FROM events LATERAL VIEW OUTER explode(props) p AS k, v;
SELECT * FROM sales PIVOT (SUM(amount) FOR month IN ('jan' AS jan, 'feb' AS feb));
INSERT OVERWRITE TABLE summary SELECT id, count(*) FROM events GROUP BY id;
CREATE TABLE IF NOT EXISTS t (id INT, name STRING) USING parquet PARTITIONED BY (name);
