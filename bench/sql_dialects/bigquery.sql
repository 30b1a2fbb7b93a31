-- sqlfluff:dialect:bigquery
SELECT * EXCEPT (secret) FROM `project.dataset.users` WHERE active;
SELECT ARRAY<INT64>[1, 2, 3] AS xs;
SELECT u.id, tag FROM `p.d.users` AS u, UNNEST(u.tags) AS tag WITH OFFSET AS pos;
SELECT SAFE_CAST(x AS INT64) FROM t QUALIFY ROW_NUMBER() OVER (PARTITION BY id ORDER BY ts) = 1;
SELECT STRUCT(1 AS a, 'x' AS b) AS s;
MERGE dataset.target t USING dataset.source s ON t.id = s.id WHEN MATCHED THEN DELETE;
SELECT * FROM t FOR SYSTEM_TIME AS OF TIMESTAMP_SUB(CURRENT_TIMESTAMP(), INTERVAL 1 HOUR);
