<?php
// Vexora site search: installs the search tables. Loads the word list and the page list of
// webdata.php into the two tables named in config.php, replacing what they held. Open this
// page once in a browser and press the button (or run "php installdb.php"), then delete it
// from the server.

include("config.php");

function vxr_install_out($text)
{
    if (PHP_SAPI == 'cli')
        echo $text . "\n";
    else
        echo '<p>' . str_replace(array('&', '<', '>'), array('&amp;', '&lt;', '&gt;'), $text) . "</p>\n";
}

function vxr_install_table($name)
{
    return '`' . str_replace('`', '``', (string)$name) . '`';
}

function vxr_install_connect()
{
    global $host, $user, $password;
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
    if (!@$db->real_connect($server, (string)$user, (string)$password, '', $port, $socket))
        return null;
    return $db;
}

function vxr_install()
{
    global $databasename, $tabledataname, $tablewordname;
    if (!function_exists('mysqli_init')) {
        vxr_install_out('PHP has no MySQL support (mysqli). Ask your host provider to enable it.');
        return false;
    }
    $db = vxr_install_connect();
    if ($db === null) {
        vxr_install_out('Cannot connect to the MySQL server: check host, user and password in config.php.');
        return false;
    }
    $database = vxr_install_table($databasename);
    $db->query('CREATE DATABASE IF NOT EXISTS ' . $database);
    if (!$db->select_db((string)$databasename)) {
        vxr_install_out('Cannot use the database "' . $databasename . '": ' . $db->error);
        return false;
    }
    include("webdata.php");
    $pages = vxr_install_table($tabledataname);
    $words = vxr_install_table($tablewordname);
    // Texts are kept as bytes: the site's character set passes through unchanged.
    $ok = $db->query('DROP TABLE IF EXISTS ' . $pages) && $db->query('DROP TABLE IF EXISTS ' . $words)
        && $db->query('CREATE TABLE ' . $pages . ' (`FileID` INT NOT NULL PRIMARY KEY, `FileName` BLOB,'
            . ' `LastModified` VARBINARY(127), `Title` BLOB, `Keywords` BLOB, `Description` BLOB,'
            . ' `Text` MEDIUMBLOB, `Size` INT NOT NULL DEFAULT 0)')
        && $db->query('CREATE TABLE ' . $words . ' (`Word` VARBINARY(255) NOT NULL, `FileID` INT NOT NULL,'
            . ' `Count` INT NOT NULL, KEY `WordIndex` (`Word`))');
    if (!$ok) {
        vxr_install_out('Cannot create the tables: ' . $db->error);
        return false;
    }
    $db->begin_transaction();
    $statement = $db->prepare('INSERT INTO ' . $pages . ' (`FileID`, `FileName`, `LastModified`, `Title`, `Keywords`,'
        . ' `Description`, `Text`, `Size`) VALUES (?, ?, ?, ?, ?, ?, ?, ?)');
    $pageCount = 0;
    foreach ($arrFiles as $record) {
        list($id, $name, $date, $title, $keywords, $description, $text, $size) = $record;
        $statement->bind_param('issssssi', $id, $name, $date, $title, $keywords, $description, $text, $size);
        if (!$statement->execute()) {
            vxr_install_out('Cannot store the page ' . $name . ': ' . $statement->error);
            $db->rollback();
            return false;
        }
        $pageCount++;
    }
    $statement->close();
    $statement = $db->prepare('INSERT INTO ' . $words . ' (`Word`, `FileID`, `Count`) VALUES (?, ?, ?)');
    $rowCount = 0;
    foreach ($arrHitInfo as $entry) {
        $parts = explode(',', $entry);
        $word = $parts[0];
        for ($i = 1; $i + 1 < count($parts); $i += 2) {
            $id = (int)$parts[$i];
            $count = (int)$parts[$i + 1];
            $statement->bind_param('sii', $word, $id, $count);
            if (!$statement->execute()) {
                vxr_install_out('Cannot store the word ' . $word . ': ' . $statement->error);
                $db->rollback();
                return false;
            }
            $rowCount++;
        }
    }
    $statement->close();
    $db->commit();
    vxr_install_out('Installed ' . $pageCount . ' pages into ' . $tabledataname . ' and ' . $rowCount . ' word rows into '
        . $tablewordname . '. Delete installdb.php from the server now.');
    $db->close();
    return true;
}

if (PHP_SAPI == 'cli') {
    exit(vxr_install() ? 0 : 1);
}
echo "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Install the search tables</title></head><body>\n";
if ($_SERVER['REQUEST_METHOD'] == 'POST') {
    vxr_install();
} else {
    echo "<p>This loads the search index of webdata.php into the MySQL tables named in config.php and replaces what they hold.</p>\n";
    echo "<form method=\"post\"><button type=\"submit\" name=\"install\" value=\"1\">Install the search tables</button></form>\n";
}
echo "</body></html>\n";
