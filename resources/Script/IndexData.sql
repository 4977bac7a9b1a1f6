-- Schema of a project's index database (IndexData.db). The empty template in
-- the Script folder and every project copy are created from this text.
-- Raise user_version with every change, so that a later release can upgrade
-- an older index (the program refuses a version newer than its own).

PRAGMA user_version = 3;

-- One row per indexed page. Texts are bytes in the project's character set;
-- the program cuts FileName, Title, Keywords and Description to 255 bytes and
-- Text to 400000 bytes. LastModified is local time as 'YYYY-MM-DD HH:MM:SS'.
-- AUTOINCREMENT: an identifier is never given out twice, so a word row can
-- never point at a later page.
CREATE TABLE IndexData (
    FileID       INTEGER PRIMARY KEY AUTOINCREMENT,
    FileName     TEXT NOT NULL DEFAULT '',
    LastModified TEXT,
    Title        TEXT NOT NULL DEFAULT '',
    Keywords     TEXT NOT NULL DEFAULT '',
    Description  TEXT NOT NULL DEFAULT '',
    Text         TEXT NOT NULL DEFAULT '',
    Size         INTEGER NOT NULL DEFAULT 0,
    Links        TEXT NOT NULL DEFAULT '',
    Visited      INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IndexData_FileName ON IndexData (FileName);

-- One row per word and page; Word is at most 49 bytes, Count at most 32000.
CREATE TABLE WordList (
    Word   TEXT NOT NULL,
    FileID INTEGER NOT NULL,
    Count  INTEGER NOT NULL DEFAULT 0
);
-- The search engine builder reads the words in order straight from the index,
-- which therefore holds the counts too; a changed page's words are found by FileID.
CREATE INDEX WordList_Word ON WordList (Word, FileID, Count);
CREATE INDEX WordList_FileID ON WordList (FileID);

-- A crawled page keeps here what a later crawl asks the server with: its ETag
-- and Last-Modified headers as sent (at most 255 bytes, else empty) and the
-- links written in it (FoundLinks, compressed), which a page that has not
-- changed gives again without being downloaded. A table of its own, so that a
-- crawl reads them without reading the pages' texts.
CREATE TABLE PageCrawl (
    FileID             INTEGER PRIMARY KEY,
    ETag               TEXT NOT NULL DEFAULT '',
    LastModifiedHeader TEXT NOT NULL DEFAULT '',
    FoundLinks         BLOB
);

-- The words of a removed page go with it.
CREATE TRIGGER IndexData_DeleteWords AFTER DELETE ON IndexData
BEGIN
    DELETE FROM WordList WHERE FileID = old.FileID;
END;
CREATE TRIGGER IndexData_DeleteCrawl AFTER DELETE ON IndexData
BEGIN
    DELETE FROM PageCrawl WHERE FileID = old.FileID;
END;

-- Facts about the index as a whole, such as the options a crawl made it with.
CREATE TABLE IndexInfo (
    Name  TEXT PRIMARY KEY,
    Value TEXT NOT NULL DEFAULT ''
);
