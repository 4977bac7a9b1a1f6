<?php
// Vexora site search: installs the search tables. Loads the word list and the page list of
// webdata.php into the two tables named in config.php, replacing what they held. Run
// "php installdb.php" on the server, or open this page in a browser and enter the install
// key of config.php; then delete this file from the server.

// Nothing of the server (paths, settings) is ever shown to a visitor.
ini_set('display_errors', '0');
ini_set('html_errors', '0');

include("config.php");

function vxr_install_out($text)
{
    if (PHP_SAPI == 'cli')
        echo $text . "\n";
    else
        echo '<p>' . htmlspecialchars($text, ENT_QUOTES | ENT_SUBSTITUTE) . "</p>\n";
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

// The arrays of webdata.php, or null when it is missing or holds none.
function vxr_install_data()
{
    if (!is_file(__DIR__ . '/webdata.php'))
        return null;
    include(__DIR__ . '/webdata.php');
    if (!isset($arrHitInfo) || !isset($arrFiles) || !is_array($arrHitInfo) || !is_array($arrFiles))
        return null;
    return array($arrHitInfo, $arrFiles);
}

// Fills the two tables from webdata.php. They are loaded under new names first and then
// put in place of the old ones in one step, so a failure leaves the old tables working.
function vxr_install()
{
    global $databasename, $tabledataname, $tablewordname;
    if (!function_exists('mysqli_init')) {
        vxr_install_out('PHP has no MySQL support (mysqli). Ask your host provider to enable it.');
        return false;
    }
    $data = vxr_install_data();
    if ($data === null) {
        vxr_install_out('webdata.php is missing or holds no search index: upload it beside installdb.php. The tables were not changed.');
        return false;
    }
    list($arrHitInfo, $arrFiles) = $data;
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
    $pages = vxr_install_table($tabledataname);
    $words = vxr_install_table($tablewordname);
    $newPages = vxr_install_table($tabledataname . '_vxrnew');
    $newWords = vxr_install_table($tablewordname . '_vxrnew');
    $oldPages = vxr_install_table($tabledataname . '_vxrold');
    $oldWords = vxr_install_table($tablewordname . '_vxrold');
    // Texts are kept as bytes: the site's character set passes through unchanged.
    $ok = $db->query('DROP TABLE IF EXISTS ' . $newPages . ', ' . $newWords . ', ' . $oldPages . ', ' . $oldWords)
        && $db->query('CREATE TABLE ' . $newPages . ' (`FileID` INT NOT NULL PRIMARY KEY, `FileName` BLOB,'
            . ' `LastModified` VARBINARY(127), `Title` BLOB, `Keywords` BLOB, `Description` BLOB,'
            . ' `Text` MEDIUMBLOB, `Size` INT NOT NULL DEFAULT 0)')
        && $db->query('CREATE TABLE ' . $newWords . ' (`Word` VARBINARY(255) NOT NULL, `FileID` INT NOT NULL,'
            . ' `Count` INT NOT NULL, KEY `WordIndex` (`Word`))');
    if (!$ok) {
        vxr_install_out('Cannot create the tables: ' . $db->error);
        return false;
    }
    $failed = function ($what) use ($db, $newPages, $newWords) {
        vxr_install_out($what . ': ' . $db->error . ' The tables were not changed.');
        $db->query('DROP TABLE IF EXISTS ' . $newPages . ', ' . $newWords);
        return false;
    };
    $db->begin_transaction();
    $statement = $db->prepare('INSERT INTO ' . $newPages . ' (`FileID`, `FileName`, `LastModified`, `Title`, `Keywords`,'
        . ' `Description`, `Text`, `Size`) VALUES (?, ?, ?, ?, ?, ?, ?, ?)');
    if (!$statement)
        return $failed('Cannot store the pages');
    $pageCount = 0;
    foreach ($arrFiles as $record) {
        list($id, $name, $date, $title, $keywords, $description, $text, $size) = $record;
        $statement->bind_param('issssssi', $id, $name, $date, $title, $keywords, $description, $text, $size);
        if (!$statement->execute())
            return $failed('Cannot store the page ' . $name);
        $pageCount++;
    }
    $statement->close();
    $statement = $db->prepare('INSERT INTO ' . $newWords . ' (`Word`, `FileID`, `Count`) VALUES (?, ?, ?)');
    if (!$statement)
        return $failed('Cannot store the words');
    $rowCount = 0;
    foreach ($arrHitInfo as $entry) {
        $parts = explode(',', $entry);
        $word = $parts[0];
        for ($i = 1; $i + 1 < count($parts); $i += 2) {
            $id = (int)$parts[$i];
            $count = (int)$parts[$i + 1];
            $statement->bind_param('sii', $word, $id, $count);
            if (!$statement->execute())
                return $failed('Cannot store the word ' . $word);
            $rowCount++;
        }
    }
    $statement->close();
    $db->commit();
    // Tables that do not exist yet are made empty first, so that one RENAME swaps all four.
    $db->query('CREATE TABLE IF NOT EXISTS ' . $pages . ' LIKE ' . $newPages);
    $db->query('CREATE TABLE IF NOT EXISTS ' . $words . ' LIKE ' . $newWords);
    if (!$db->query('RENAME TABLE ' . $pages . ' TO ' . $oldPages . ', ' . $newPages . ' TO ' . $pages . ', '
        . $words . ' TO ' . $oldWords . ', ' . $newWords . ' TO ' . $words))
        return $failed('Cannot put the new tables in place');
    $db->query('DROP TABLE IF EXISTS ' . $oldPages . ', ' . $oldWords);
    vxr_install_out('Installed ' . $pageCount . ' pages into ' . $tabledataname . ' and ' . $rowCount . ' word rows into '
        . $tablewordname . '. Delete installdb.php and webdata.php from the server now.');
    $db->close();
    return true;
}

// The key of config.php as typed, without blanks and dashes and in either letter case.
function vxr_install_key_matches($typed)
{
    global $installkey;
    $wanted = strtolower(preg_replace('/[\s-]+/', '', isset($installkey) ? (string)$installkey : ''));
    $given = strtolower(preg_replace('/[\s-]+/', '', (string)$typed));
    return strlen($wanted) >= 16 && hash_equals($wanted, $given);
}

if (PHP_SAPI == 'cli') {
    exit(vxr_install() ? 0 : 1);
}
header('Content-Type: text/html; charset=utf-8');
header('Cache-Control: no-store');
header('X-Robots-Tag: noindex');
echo "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"robots\" content=\"noindex\">"
    . "<title>Install the search tables</title></head><body>\n";
if (!isset($installkey) || strlen((string)$installkey) < 16) {
    vxr_install_out('This installer runs only from the command line here: php installdb.php');
} elseif ($_SERVER['REQUEST_METHOD'] == 'POST' && vxr_install_key_matches(isset($_POST['key']) ? $_POST['key'] : '')) {
    vxr_install();
} else {
    if ($_SERVER['REQUEST_METHOD'] == 'POST')
        vxr_install_out('The install key is wrong.');
    echo "<p>This loads the search index of webdata.php into the MySQL tables named in config.php and replaces what they hold.</p>\n";
    echo "<form method=\"post\"><label>Install key (the value of \$installkey in config.php) "
        . "<input type=\"password\" name=\"key\" autocomplete=\"off\" required></label> "
        . "<button type=\"submit\" name=\"install\" value=\"1\">Install the search tables</button></form>\n";
}
echo "</body></html>\n";
