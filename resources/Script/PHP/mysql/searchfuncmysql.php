//Vexora site search for PHP with MySQL: reads the rows of the searched words and of their
//pages from the tables named in config.php (written by installdb.php) with prepared
//statements, then searches them like webdata.php's arrays and writes the results where
//this file is included.

//A connection to the database of config.php. The host may carry a port ("host:3307") or
//a socket path ("localhost:/run/mysqld/mysqld.sock").
function vxr_connect()
{
    global $host, $user, $password, $databasename;
    if (!function_exists('mysqli_init'))
        return null;
    mysqli_report(MYSQLI_REPORT_OFF);
    $server = (string)$host;
    $port = null;
    $socket = null;
    $colon = strrpos($server, ':');
    if ($colon !== false && strpos($server, ']') === false) {
        $rest = substr($server, $colon + 1);
        if (ctype_digit($rest))
            $port = (int)$rest;
        else
            $socket = $rest;
        $server = substr($server, 0, $colon);
    }
    $db = mysqli_init();
    if (!@$db->real_connect($server, (string)$user, (string)$password, (string)$databasename, $port, $socket))
        return null;
    return $db;
}

function vxr_table($name)
{
    return '`' . str_replace('`', '``', (string)$name) . '`';
}

//Fills $arrHitInfo and $arrFiles with the rows the query needs, in the order webdata.php
//gives them, and the page count and average length of the whole index.
function vxr_load_data($query, $s)
{
    global $tabledataname, $tablewordname;
    $GLOBALS['arrHitInfo'] = array();
    $GLOBALS['arrFiles'] = array();
    $db = vxr_connect();
    if ($db === null) {
        $GLOBALS['VxrTotalFiles'] = 0;
        echo '<p class="vxr-error" role="alert">The search database cannot be reached.</p>';
        return;
    }
    $pages = vxr_table($tabledataname);
    $words = vxr_table($tablewordname);
    //installdb.php counts the pages once into a table of its own; tables it loaded before
    //that are counted here, which reads every page.
    $row = null;
    foreach (array('SELECT `TotalFiles`, `AverageLength` FROM ' . vxr_table($tabledataname . '_info') . ' LIMIT 1',
        'SELECT COUNT(*), AVG((IF(LENGTH(`Text`) > 0, LENGTH(`Text`), `Size` * 256)'
            . ' + 4 * (LENGTH(`Title`) + LENGTH(`Keywords`) + LENGTH(`Description`))) / 6 + 1) FROM ' . $pages) as $sql) {
        $result = $db->query($sql);
        if ($result) {
            $row = $result->fetch_row();
            $result->free();
        }
        if ($row)
            break;
    }
    if ($row) {
        $GLOBALS['VxrTotalFiles'] = (int)$row[0];
        $GLOBALS['VxrAverageLength'] = $row[1] === null ? 1 : (float)$row[1];
    }
    $q = vxr_parse_query($query, $s);
    $keys = $q['lookups'];
    sort($keys, SORT_STRING);
    $ids = array();
    $statement = $db->prepare('SELECT `FileID`, `Count` FROM ' . $words . ' WHERE `Word` = ? ORDER BY `FileID`');
    if ($statement) {
        foreach ($keys as $key) {
            $statement->bind_param('s', $key);
            $statement->execute();
            $statement->bind_result($fileId, $count);
            $entry = $key;
            while ($statement->fetch()) {
                $entry .= ',' . $fileId . ',' . $count;
                $ids[$fileId] = true;
            }
            if ($entry !== $key)
                $GLOBALS['arrHitInfo'][] = $entry;
        }
        $statement->close();
    }
    $columns = 'SELECT `FileID`, `FileName`, `LastModified`, `Title`, `Keywords`, `Description`, `Text`, `Size` FROM ' . $pages;
    $records = array();
    if ($s['field'] >= 1 && $s['field'] <= 4) {
        //A search in one field reads that field of every page.
        $statement = $db->prepare($columns . ' ORDER BY `FileID`');
        if ($statement && $statement->execute()) {
            $statement->bind_result($a, $b, $c, $d, $e, $f, $g, $h);
            while ($statement->fetch())
                $records[] = array((int)$a, (string)$b, (string)$c, (string)$d, (string)$e, (string)$f, (string)$g, (int)$h);
        }
    } else {
        $statement = $db->prepare($columns . ' WHERE `FileID` = ?');
        if ($statement) {
            $ids = array_keys($ids);
            sort($ids, SORT_NUMERIC);
            foreach ($ids as $id) {
                $statement->bind_param('i', $id);
                $statement->execute();
                $statement->bind_result($a, $b, $c, $d, $e, $f, $g, $h);
                if ($statement->fetch())
                    $records[] = array((int)$a, (string)$b, (string)$c, (string)$d, (string)$e, (string)$f, (string)$g, (int)$h);
                $statement->free_result();
            }
        }
    }
    if ($statement)
        $statement->close();
    $GLOBALS['arrFiles'] = $records;
    $db->close();
}

//@include ../searchcore.part.php

vxr_run();
