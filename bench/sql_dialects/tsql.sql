-- sqlfluff:dialect:tsql
SELECT TOP (10) o.id, c.name
FROM dbo.Orders AS o WITH (NOLOCK)
INNER HASH JOIN dbo.Customers AS c ON c.id = o.customer_id
WHERE o.total > 100
ORDER BY o.id;
SELECT * FROM OPENQUERY(LinkedSrv, 'SELECT id FROM remote.t') AS r;
SELECT * FROM OPENROWSET(BULK 'C:\data\file.csv', FORMATFILE = 'C:\data\fmt.xml') AS rows;
SELECT id, name FROM dbo.Items FOR XML PATH('item'), ROOT('items'), TYPE;
SELECT NEXT VALUE FOR dbo.seq OVER (ORDER BY name) AS n, name FROM dbo.Items;
SELECT * FROM dbo.Prices FOR SYSTEM_TIME AS OF '2024-01-01' AS p WHERE p.id = 1;
SELECT a.id FROM dbo.A AS a LEFT MERGE JOIN dbo.B AS b ON a.id = b.id;
UPDATE TOP (10) PERCENT dbo.Items SET price += 1 WHERE category = 2;
UPDATE dbo.Items WITH (TABLOCK) SET price = price * 2 WHERE id = 3;
DELETE FROM dbo.Items WHERE CURRENT OF item_cursor;
UPDATE STATISTICS dbo.Items WITH FULLSCAN;
CREATE NONCLUSTERED INDEX ix_items ON dbo.Items (category) INCLUDE (price, name) WITH (FILLFACTOR = 80);
MERGE INTO dbo.Target WITH (HOLDLOCK) AS t
USING dbo.Source AS s ON t.id = s.id
WHEN MATCHED THEN UPDATE SET t.v = s.v
WHEN NOT MATCHED BY TARGET THEN INSERT (id, v) VALUES (s.id, s.v);
SELECT p.id FROM dbo.P AS p CROSS APPLY dbo.fn(p.id) AS f;
SELECT id FROM dbo.Items ORDER BY id OFFSET 10 ROWS FETCH NEXT 5 ROWS ONLY;
ALTER TABLE dbo.Items DISABLE TRIGGER trg_items;
DELETE FROM dbo.ItemsArchive;
ALTER TABLE dbo.Items ENABLE TRIGGER trg_items;
CREATE TABLE dbo.Package (id int);
CREATE PARTITION FUNCTION pf_range (INT) AS RANGE LEFT FOR VALUES (1, 100);
ALTER PARTITION FUNCTION pf_range() SPLIT RANGE (10);
RESTORE DATABASE Sales FROM DISK = 'C:\backup\sales.bak';
BACKUP DATABASE Sales TO DISK = 'C:\backup\sales.bak';
DISABLE TRIGGER trg_items ON dbo.Items;
ENABLE TRIGGER trg_items ON dbo.Items;
SAVE TRAN @savepoint;
INSERT INTO dbo.Results (id)
OUTPUT INSERTED.* INTO dbo.Log
EXEC dbo.LoadResults;
UPDATE OPENQUERY (LinkedSrv, 'SELECT name FROM remote.items WHERE id = 1')
SET name = 'x';
INSERT INTO dbo.Items WITH (TABLOCK)
(id, name)
SELECT id, name FROM dbo.Staging;
INSERT TOP (10) PERCENT INTO dbo.Sample SELECT * FROM dbo.Items;
DROP DATABASE SCOPED CREDENTIAL blob_cred;
SELECT id FROM dbo.Items OPTION (RECOMPILE);
MERGE dbo.Target AS t USING dbo.Source AS s ON t.id = s.id WHEN MATCHED THEN DELETE OUTPUT $action, deleted.id;
SELECT * INTO #temp_items FROM dbo.Items;
SELECT * FROM tempdb..[#temp_items];
ALTER TABLE dbo.Items ADD CONSTRAINT fk_cat FOREIGN KEY (cat_id) REFERENCES dbo.Categories (id);
SELECT i.id FROM dbo.Items i JOIN dbo.Cats c ON CAST(i.cat AS varchar(10)) = CAST(c.id AS varchar(10));
CREATE FULLTEXT INDEX ON dbo.Docs (Body LANGUAGE 1033) KEY INDEX pk_docs ON docs_catalog WITH CHANGE_TRACKING AUTO;
UPDATE dbo.Docs SET Meta.modify('delete /a') WHERE id = 1;
SELECT n.c.value('.', 'int') AS v FROM @x.nodes('/r/i') AS n(c);
SELECT * FROM dbo.Items TABLESAMPLE (10 PERCENT) REPEATABLE (3);
GO
ALTER PROCEDURE dbo.ListItems AS BEGIN SELECT id FROM dbo.Items; END;
GO
SELECT 1; GO
