-- sqlfluff:dialect:athena
SELECT id, element FROM events CROSS JOIN UNNEST(items) AS t(element);
SELECT approx_distinct(user_id) FROM logs WHERE day = date '2024-01-01';
SELECT * FROM logs TABLESAMPLE BERNOULLI (10);
CREATE EXTERNAL TABLE IF NOT EXISTS logs (id string, ts timestamp) PARTITIONED BY (day string) STORED AS PARQUET LOCATION 's3://bucket/logs/';
SELECT element_at(m, 'k') FROM maps;
MSCK REPAIR TABLE logs;
