-- sqlfluff:dialect:postgres
WITH RECURSIVE tree(id, parent) AS (
    SELECT id, parent FROM nodes WHERE parent IS NULL
    UNION ALL
    SELECT n.id, n.parent FROM nodes n JOIN tree t ON n.parent = t.id
) SEARCH DEPTH FIRST BY id SET ordercol
  CYCLE id SET is_cycle USING path
SELECT * FROM tree ORDER BY ordercol;
SELECT * FROM scores ORDER BY score DESC FETCH FIRST 3 ROWS WITH TIES;
CREATE INDEX ix_name ON people (lower(name) text_pattern_ops, age DESC NULLS LAST);
CREATE TABLE measurements (id int, v float8[]) WITH (fillfactor = 70);
UPDATE accounts SET (balance, updated) = (SELECT sum(x), now() FROM ledger WHERE ledger.acc = accounts.id) WHERE id = 1;
UPDATE grid SET cells[4] = 0 WHERE id = 2;
DELETE FROM jobs WHERE CURRENT OF job_cursor;
SELECT * FROM (a JOIN b ON a.id = b.id) JOIN c ON c.id = b.id;
INSERT INTO items (id, tags) VALUES (1, ARRAY['x', 'y']) ON CONFLICT (id) DO UPDATE SET tags = excluded.tags;
SELECT data @? '$.a ? (@ > 1)' FROM docs;
SELECT * FROM json_to_record('{"a":1}') AS (a int, b text);
SELECT DISTINCT ON (k) k, v FROM kv ORDER BY k, v DESC;
