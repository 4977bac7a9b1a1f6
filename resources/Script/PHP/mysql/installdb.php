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

// Reads webdata.php as the build writes it, one value at a time, so that an index of any
// size is loaded in a little memory: the file is never included whole.
class VxrDataReader
{
    private $file;
    private $size;
    private $read = 0;
    private $buffer = '';
    private $pos = 0;

    public function __construct($path)
    {
        $this->file = @fopen($path, 'rb');
        $this->size = $this->file ? max(1, (int)@filesize($path)) : 1;
    }

    public function opened()
    {
        return $this->file !== false;
    }

    // The part of the file read so far, from 0 to 1.
    public function fraction()
    {
        return min(1, $this->read / $this->size);
    }

    // At least $count bytes from the position on, unless the file ends first.
    private function want($count)
    {
        while (strlen($this->buffer) - $this->pos < $count) {
            $chunk = feof($this->file) ? false : fread($this->file, 1 << 20);
            if ($chunk === false || $chunk === '')
                return false;
            $this->read += strlen($chunk);
            $this->buffer = substr($this->buffer, $this->pos) . $chunk;
            $this->pos = 0;
        }
        return true;
    }

    // The next byte after blanks and commas, not taken; '' at the end of the file.
    public function peek()
    {
        while ($this->want(1)) {
            $this->pos += strspn($this->buffer, " ,\t\r\n", $this->pos);
            if ($this->pos < strlen($this->buffer))
                return $this->buffer[$this->pos];
        }
        return '';
    }

    // Takes $text when it comes next.
    public function take($text)
    {
        $this->peek();
        if (!$this->want(strlen($text)) || substr_compare($this->buffer, $text, $this->pos, strlen($text)) !== 0)
            return false;
        $this->pos += strlen($text);
        return true;
    }

    // Moves past the next $text, wherever it is.
    public function skipPast($text)
    {
        while (true) {
            $at = strpos($this->buffer, $text, $this->pos);
            if ($at !== false) {
                $this->pos = $at + strlen($text);
                return true;
            }
            $this->pos = max($this->pos, strlen($this->buffer) - strlen($text));
            if (!$this->want(strlen($this->buffer) - $this->pos + 1))
                return false;
        }
    }

    // A double-quoted string as the build escapes it (\\ \" \$ \n \r \t \xHH); null when the
    // file ends inside it.
    public function text()
    {
        if ($this->peek() !== '"' || !$this->want(2))
            return null;
        $i = 1;
        while (true) {
            $i += strcspn($this->buffer, "\"\\", $this->pos + $i);
            if ($this->pos + $i >= strlen($this->buffer)) {
                if (!$this->want($i + 1))
                    return null;
                continue;
            }
            if ($this->buffer[$this->pos + $i] === '\\') {
                $i += 2;
                if (!$this->want($i + 1))
                    return null;
                continue;
            }
            $raw = substr($this->buffer, $this->pos + 1, $i - 1);
            $this->pos += $i + 1;
            return stripcslashes($raw);
        }
    }

    // A whole number; null when none comes next.
    public function number()
    {
        $this->peek();
        $this->want(24);
        $length = strspn($this->buffer, '-0123456789', $this->pos);
        if ($length == 0)
            return null;
        $value = (int)substr($this->buffer, $this->pos, $length);
        $this->pos += $length;
        return $value;
    }
}

// Collects rows and sends them as one INSERT of many rows when enough have come. Values
// go as numbers and hexadecimal literals, so no byte of the site can change the statement.
class VxrRowBatch
{
    private $db;
    private $head;
    private $rows = array();
    private $bytes = 0;
    public $count = 0;

    public function __construct($db, $head)
    {
        $this->db = $db;
        $this->head = $head;
    }

    public static function bytes($value)
    {
        $value = (string)$value;
        return $value === '' ? "''" : "X'" . bin2hex($value) . "'";
    }

    public function add($row)
    {
        $this->rows[] = '(' . implode(',', $row) . ')';
        $this->bytes += strlen(end($this->rows));
        $this->count++;
        return ($this->bytes < (1 << 20) && count($this->rows) < 5000) || $this->send();
    }

    public function send()
    {
        if (!$this->rows)
            return true;
        $ok = $this->db->query($this->head . implode(',', $this->rows));
        $this->rows = array();
        $this->bytes = 0;
        return (bool)$ok;
    }
}

// "Loading the index: 40%" at every tenth of webdata.php read.
function vxr_install_progress($reader, &$shown)
{
    $tenth = (int)floor($reader->fraction() * 10);
    if ($tenth > $shown && $tenth < 10) {
        $shown = $tenth;
        vxr_install_out('Loading the index: ' . ($tenth * 10) . '%');
        if (PHP_SAPI != 'cli')
            flush();
    }
}

// Reads the word list and the page list of webdata.php into the new tables. Returns an
// error text, or null with the numbers of pages and word rows stored.
// Characters of a text as a browser counts them (UTF-16 units) where the text is UTF-8, else
// its bytes: the measure of the page lengths that the other search engines get from the build.
function vxr_install_units($text)
{
    if (!preg_match('//u', $text))
        return strlen($text);
    return strlen($text) - preg_match_all('/[\x80-\xBF]/', $text) + preg_match_all('/[\xF0-\xF4]/', $text);
}

function vxr_install_load($db, $reader, $newWords, $newPages, &$pageCount, &$rowCount, &$lengths)
{
    $shown = 0;
    if (!$reader->skipPast('$arrHitInfo=array('))
        return 'webdata.php holds no word list';
    $words = new VxrRowBatch($db, 'INSERT INTO ' . $newWords . ' (`Word`, `FileID`, `Count`) VALUES ');
    while ($reader->peek() === '"') {
        $entry = $reader->text();
        if ($entry === null)
            return 'webdata.php ends inside its word list';
        $parts = explode(',', $entry);
        $word = VxrRowBatch::bytes($parts[0]);
        for ($i = 1; $i + 1 < count($parts); $i += 2) {
            if (!$words->add(array($word, (int)$parts[$i], (int)$parts[$i + 1])))
                return 'Cannot store the words: ' . $db->error;
        }
        vxr_install_progress($reader, $shown);
    }
    if (!$reader->take(')') || !$words->send())
        return $db->error !== '' ? 'Cannot store the words: ' . $db->error : 'webdata.php ends inside its word list';
    if (!$reader->skipPast('$arrFiles=array('))
        return 'webdata.php holds no page list';
    $pages = new VxrRowBatch($db, 'INSERT INTO ' . $newPages . ' (`FileID`, `FileName`, `LastModified`, `Title`,'
        . ' `Keywords`, `Description`, `Text`, `Size`) VALUES ');
    while ($reader->take('array(')) {
        $row = array($reader->number());
        $units = array();
        for ($i = 0; $i < 6; $i++) {
            $text = $reader->text();
            $row[] = $text === null ? null : VxrRowBatch::bytes($text);
            $units[] = $i >= 2 && $text !== null ? vxr_install_units($text) : 0;
        }
        $row[] = $reader->number();
        if (in_array(null, $row, true) || !$reader->take(')'))
            return 'webdata.php ends inside its page list';
        //The ranking length: the text (or the size) and four times title, keywords and description.
        $text = $units[5] > 0 ? $units[5] : $row[7] * 256;
        $lengths += ($text + 4 * ($units[2] + $units[3] + $units[4])) / 6 + 1;
        if (!$pages->add($row))
            return 'Cannot store the pages: ' . $db->error;
        vxr_install_progress($reader, $shown);
    }
    if (!$reader->take(')'))
        return 'webdata.php ends inside its page list';
    if (!$pages->send())
        return 'Cannot store the pages: ' . $db->error;
    $pageCount = $pages->count;
    $rowCount = $words->count;
    return null;
}

// Fills the tables from webdata.php. They are loaded under new names first and then put in
// place of the old ones in one step, so a failure leaves the old tables working. A third
// table beside them keeps the page count and the average page length that ranking needs.
function vxr_install()
{
    global $databasename, $tabledataname, $tablewordname;
    if (!function_exists('mysqli_init')) {
        vxr_install_out('PHP has no MySQL support (mysqli). Ask your host provider to enable it.');
        return false;
    }
    $reader = is_file(__DIR__ . '/webdata.php') ? new VxrDataReader(__DIR__ . '/webdata.php') : null;
    if ($reader === null || !$reader->opened() || !$reader->skipPast('$arrHitInfo=')) {
        vxr_install_out('webdata.php is missing or holds no search index: upload it beside installdb.php. The tables were not changed.');
        return false;
    }
    $reader = new VxrDataReader(__DIR__ . '/webdata.php');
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
    $tables = array();
    foreach (array('pages' => $tabledataname, 'words' => $tablewordname, 'info' => $tabledataname . '_info') as $kind => $name) {
        $tables[$kind] = vxr_install_table($name);
        $tables['new' . $kind] = vxr_install_table($name . '_vxrnew');
        $tables['old' . $kind] = vxr_install_table($name . '_vxrold');
    }
    $newTables = $tables['newpages'] . ', ' . $tables['newwords'] . ', ' . $tables['newinfo'];
    // Texts are kept as bytes: the site's character set passes through unchanged.
    $ok = $db->query('DROP TABLE IF EXISTS ' . $newTables . ', ' . $tables['oldpages'] . ', '
            . $tables['oldwords'] . ', ' . $tables['oldinfo'])
        && $db->query('CREATE TABLE ' . $tables['newpages'] . ' (`FileID` INT NOT NULL PRIMARY KEY, `FileName` BLOB,'
            . ' `LastModified` VARBINARY(127), `Title` BLOB, `Keywords` BLOB, `Description` BLOB,'
            . ' `Text` MEDIUMBLOB, `Size` INT NOT NULL DEFAULT 0)')
        && $db->query('CREATE TABLE ' . $tables['newwords'] . ' (`Word` VARBINARY(255) NOT NULL, `FileID` INT NOT NULL,'
            . ' `Count` INT NOT NULL)')
        && $db->query('CREATE TABLE ' . $tables['newinfo'] . ' (`TotalFiles` INT NOT NULL, `AverageLength` DOUBLE NOT NULL)');
    if (!$ok) {
        vxr_install_out('Cannot create the tables: ' . $db->error);
        return false;
    }
    $failed = function ($what) use ($db, $newTables) {
        vxr_install_out($what . '. The tables were not changed.');
        $db->query('DROP TABLE IF EXISTS ' . $newTables);
        return false;
    };
    $pageCount = 0;
    $rowCount = 0;
    $lengths = 0;
    $error = vxr_install_load($db, $reader, $tables['newwords'], $tables['newpages'], $pageCount, $rowCount,
        $lengths);
    if ($error !== null)
        return $failed($error);
    // The index is made once all rows are in, which is much quicker than keeping it up
    // row by row; a search then reads the rows of a word in page order.
    if (!$db->query('ALTER TABLE ' . $tables['newwords'] . ' ADD KEY `WordIndex` (`Word`, `FileID`)'))
        return $failed('Cannot index the words: ' . $db->error);
    $average = $pageCount > 0 ? $lengths / $pageCount : 1;
    if (!$db->query('INSERT INTO ' . $tables['newinfo'] . ' VALUES (' . (int)$pageCount . ', '
        . sprintf('%.17g', $average) . ')'))
        return $failed('Cannot count the pages: ' . $db->error);
    // Tables that do not exist yet are made empty first, so that one RENAME swaps all.
    $rename = array();
    foreach (array('pages', 'words', 'info') as $kind) {
        $db->query('CREATE TABLE IF NOT EXISTS ' . $tables[$kind] . ' LIKE ' . $tables['new' . $kind]);
        $rename[] = $tables[$kind] . ' TO ' . $tables['old' . $kind] . ', ' . $tables['new' . $kind] . ' TO ' . $tables[$kind];
    }
    if (!$db->query('RENAME TABLE ' . implode(', ', $rename)))
        return $failed('Cannot put the new tables in place: ' . $db->error);
    $db->query('DROP TABLE IF EXISTS ' . $tables['oldpages'] . ', ' . $tables['oldwords'] . ', ' . $tables['oldinfo']);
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
    // A large index takes longer than a page usually may, and a closed browser window must
    // not end the load half way (the old tables would stay, but the work would be lost).
    @set_time_limit(0);
    ignore_user_abort(true);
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
