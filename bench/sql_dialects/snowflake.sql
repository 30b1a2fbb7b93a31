-- sqlfluff:dialect:snowflake
SELECT * FROM orders AT(TIMESTAMP => '2024-01-01 00:00:00'::timestamp_ltz);
SELECT * FROM orders BEFORE(STATEMENT => '8e5d0ca9-005e-44e6-b858-a8f5b37c5726');
SELECT * ILIKE '%_id' FROM orders;
SELECT t.id, q.price FROM trades t ASOF JOIN quotes q MATCH_CONDITION(t.ts >= q.ts) ON t.sym = q.sym;
SELECT * FROM sales UNPIVOT INCLUDE NULLS (amount FOR month IN (jan, feb, mar));
SELECT * FROM sales PIVOT (SUM(amount) FOR month IN ('JAN', 'FEB')) AS p;
SELECT f.value FROM events e, LATERAL FLATTEN(input => e.payload) f;
SELECT id FROM orders QUALIFY ROW_NUMBER() OVER (PARTITION BY cust ORDER BY ts DESC) = 1;
SELECT IFF(a > 1, 'x', 'y') FROM t;
COPY INTO mytable FROM @mystage FILE_FORMAT = (TYPE = CSV);
