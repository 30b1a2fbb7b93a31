-- sqlfluff:dialect:redshift
CREATE TABLE sales (id INT, region VARCHAR(10)) DISTSTYLE KEY DISTKEY (id) SORTKEY (region);
SELECT id, LISTAGG(region, ',') WITHIN GROUP (ORDER BY region) FROM sales GROUP BY id;
UNLOAD ('SELECT * FROM sales') TO 's3://bucket/prefix' IAM_ROLE 'arn:aws:iam::1:role/r';
SELECT * FROM sales WHERE region ILIKE 'e%' LIMIT 10;
DELETE FROM sales USING regions WHERE sales.region = regions.name AND regions.closed;
SELECT TOP 5 id FROM sales;
