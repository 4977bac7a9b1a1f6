//The search core of the PHP search engines, shared by searchfunc.php and mysql/searchfuncmysql.php.
define('VXR_SEPARATORS', " \t\n\x0B\f\r!()+={}[]|:;\"'<,>?/");
define('VXR_LEAD_STRIP', "~`@^* -_\\.");
define('VXR_TRAIL_STRIP', "~`@#$%^&* -_\\.");
define('VXR_MAX_WORDS', 32); //a query of more words searches the first ones
define('VXR_FORM_WEIGHT', 0.6); //a hit of another form of a word, against the word itself
define('VXR_PLACES', 30); //the best pages by their counts that are ordered again by where the words stand
define('VXR_RERANK', 20); //the best of them that are ordered again by their words standing together
define('VXR_NEAR_WORDS', 1000); //the words of a page's text looked through for that
//How much a searched word counts, times its rarity, where it stands, and the query as a whole.
define('VXR_IN_TITLE', 1.5);
define('VXR_IN_META', 0.5);
define('VXR_IN_NAME', 0.7);
define('VXR_WHOLE_TITLE', 3);
define('VXR_TITLE_SHARE', 1);
define('VXR_WHOLE_NAME', 2);
define('VXR_TITLE_PHRASE', 0.5);
define('VXR_TEXT_PHRASE', 1);
define('VXR_TEXT_NEAR', 0.4);

function vxr_setting($name, $default)
{
    return isset($GLOBALS[$name]) ? $GLOBALS[$name] : $default;
}

//The configuration block as one array, with sound values where a value is missing or out of range.
function vxr_settings()
{
    $s = array();
    $s['yourSearch'] = vxr_setting('StrYourSearch', 'Your search');
    $s['newSearch'] = vxr_setting('StrNewSearch', 'New Search');
    $s['closeWindow'] = vxr_setting('StrCloseWindow', 'Close Window');
    $s['find'] = vxr_setting('StrFind', 'Found');
    $s['items'] = vxr_setting('StrItems', 'item(s)');
    $s['resultPage'] = vxr_setting('strResultPage', 'Result Page');
    $s['previous'] = vxr_setting('strPrevious', 'Previous');
    $s['next'] = vxr_setting('strNext', 'Next');
    $s['matching'] = (int)vxr_setting('MatchingStrategy', 0);
    $s['field'] = (int)vxr_setting('SearchStrategy', 0);
    $s['perPage'] = min(500, max(1, (int)vxr_setting('ItemsPerPage', 10)));
    $s['caseSensitive'] = (int)vxr_setting('MatchCaseSensitive', 0) == 1;
    $s['linkTarget'] = (string)vxr_setting('ResultLinkTarget', '');
    $s['formFrame'] = (string)vxr_setting('SearchFormFrame', 'search');
    $s['target'] = (string)vxr_setting('OutputTarget', 'result');
    $s['linkCase'] = (int)vxr_setting('ChangeLinkCaseProp', 0);
    $s['numbered'] = (int)vxr_setting('NumberSearchResult', 1) == 1;
    $s['maxChars'] = max(1, (int)vxr_setting('OutputMaxCharsPerResultText', 200));
    $s['showTitle'] = (int)vxr_setting('OutPutResultTitle', 1) == 1;
    $s['showText'] = (int)vxr_setting('OutPutResultText', 1) == 1;
    $s['showUrl'] = (int)vxr_setting('OutPutResultUrl', 1) == 1;
    $s['showInfo'] = (int)vxr_setting('OutPutResultInfo', 1) == 1;
    $s['showSize'] = (int)vxr_setting('OutputFileSize', 1) == 1;
    $s['showDate'] = (int)vxr_setting('OutputFileDate', 1) == 1;
    $s['lines'] = (int)vxr_setting('NoHorizLine', 0) != 1;
    $s['poweredBy'] = (int)vxr_setting('NoPoweredBy', 0) != 1;
    $s['titleFont'] = vxr_setting('arrResultTitleFont', null);
    $s['textFont'] = vxr_setting('arrResultTextFont', null);
    $s['urlFont'] = vxr_setting('arrResultUrlFont', null);
    $s['infoFont'] = vxr_setting('arrResultInfoFont', null);
    $s['hitTitleFont'] = vxr_setting('arrHitTitleFont', null);
    $s['hitTextFont'] = vxr_setting('arrHitTextFont', null);
    $s['decorateBefore'] = (string)vxr_setting('DecorateBefore', '');
    $s['decorateAfter'] = (string)vxr_setting('DecorateAfter', '');
    $s['linkParameters'] = (string)vxr_setting('AddLinksParameters', '');
    $excluded = vxr_setting('ExcludedSearchWords', array());
    $s['excludedList'] = ',' . implode(',', is_array($excluded) ? $excluded : array()) . ',';
    $s['excludedSet'] = array_flip(explode(',', $s['excludedList']));
    $s['rootUrl'] = (string)vxr_setting('RootReplaceURL', '');
    $s['website'] = (string)vxr_setting('VXRWebsite', '');
    $s['webSearch'] = (string)vxr_setting('InternetSearchURL', '');
    $s['noSpace'] = (int)vxr_setting('bNoSpace', 0) == 1;
    $s['wordForms'] = (int)vxr_setting('SearchWordForms', 1) == 1;
    return $s;
}

function vxr_lower($text)
{
    if (function_exists('mb_strtolower') && preg_match('//u', $text))
        return mb_strtolower($text, 'UTF-8');
    return strtolower($text);
}

function vxr_upper($text)
{
    if (function_exists('mb_strtoupper') && preg_match('//u', $text))
        return mb_strtoupper($text, 'UTF-8');
    return strtoupper($text);
}

function vxr_is_east_asian($code)
{
    return ($code >= 0x1100 && $code <= 0x11FF) || ($code >= 0x2E80 && $code <= 0x2FDF)
        || ($code >= 0x3040 && $code <= 0x30FF) || ($code >= 0x3130 && $code <= 0x318F)
        || ($code >= 0x31C0 && $code <= 0x31FF) || ($code >= 0x3400 && $code <= 0x4DBF)
        || ($code >= 0x4E00 && $code <= 0x9FFF) || ($code >= 0xA960 && $code <= 0xA97F)
        || ($code >= 0xAC00 && $code <= 0xD7FF) || ($code >= 0xF900 && $code <= 0xFAFF)
        || ($code >= 0xFF66 && $code <= 0xFF9F) || ($code >= 0xFFA0 && $code <= 0xFFDC)
        || ($code >= 0x1B000 && $code <= 0x1B16F) || ($code >= 0x20000 && $code <= 0x3134F);
}

//The byte length of the character at $i when it stands alone and pairs with its neighbour
//(a double-byte character of an East Asian character set, or a CJK, Kana or Hangul
//character in UTF-8), else 0.
function vxr_pair_length($text, $i, $n, $noSpace)
{
    $c = ord($text[$i]);
    if ($noSpace)
        return $c >= 0x80 ? min(2, $n - $i) : 0;
    if ($c >= 0xE0 && $c <= 0xEF && $i + 2 < $n) {
        $b1 = ord($text[$i + 1]);
        $b2 = ord($text[$i + 2]);
        if (($b1 & 0xC0) != 0x80 || ($b2 & 0xC0) != 0x80)
            return 0;
        return vxr_is_east_asian((($c & 0x0F) << 12) | (($b1 & 0x3F) << 6) | ($b2 & 0x3F)) ? 3 : 0;
    }
    if ($c >= 0xF0 && $c <= 0xF4 && $i + 3 < $n) {
        $b1 = ord($text[$i + 1]);
        $b2 = ord($text[$i + 2]);
        $b3 = ord($text[$i + 3]);
        if (($b1 & 0xC0) != 0x80 || ($b2 & 0xC0) != 0x80 || ($b3 & 0xC0) != 0x80)
            return 0;
        $code = (($c & 0x07) << 18) | (($b1 & 0x3F) << 12) | (($b2 & 0x3F) << 6) | ($b3 & 0x3F);
        return vxr_is_east_asian($code) ? 4 : 0;
    }
    return 0;
}

//The text with its no-break spaces as spaces, which part words: in UTF-8 its two bytes as two
//spaces when the length must stay, else as one; in a single-byte character set its byte.
function vxr_spaced($text, $noSpace, $keepLength)
{
    if ($noSpace || strpos($text, "\xA0") === false)
        return $text;
    if (preg_match('//u', $text))
        return str_replace("\xC2\xA0", $keepLength ? '  ' : ' ', $text);
    return str_replace("\xA0", ' ', $text);
}

//The words of a text as array(start, end) byte positions; with $stop, those up to the first for
//which $stop(start, end) is true.
function vxr_word_spans($text, $noSpace, $stop = null)
{
    $text = vxr_spaced($text, $noSpace, true);
    $spans = array();
    $n = strlen($text);
    $start = -1;
    $i = 0;
    while ($i <= $n) {
        $pair = $i < $n && ord($text[$i]) >= 0x80 ? vxr_pair_length($text, $i, $n, $noSpace) : 0;
        $separator = $i == $n || $pair > 0 || strpos(VXR_SEPARATORS, $text[$i]) !== false;
        if ($separator && $start >= 0) {
            $s = $start;
            $e = $i;
            while ($s < $e && strpos(VXR_LEAD_STRIP, $text[$s]) !== false)
                $s++;
            while ($e > $s && strpos(VXR_TRAIL_STRIP, $text[$e - 1]) !== false)
                $e--;
            if ($e > $s) {
                $spans[] = array($s, $e);
                if ($stop !== null && $stop($s, $e))
                    return $spans;
            }
            $start = -1;
        }
        if ($pair > 0) {
            $next = $i + $pair < $n ? vxr_pair_length($text, $i + $pair, $n, $noSpace) : 0;
            $spans[] = array($i, $i + $pair + $next);
            if ($stop !== null && $stop($i, $i + $pair + $next))
                return $spans;
            $i += $pair;
            continue;
        }
        if (!$separator && $start < 0)
            $start = $i;
        $i++;
    }
    return $spans;
}

function vxr_words($text, $noSpace)
{
    $words = array();
    foreach (vxr_word_spans($text, $noSpace) as $span)
        $words[] = substr($text, $span[0], $span[1] - $span[0]);
    return $words;
}

function vxr_is_single_pair_char($word, $noSpace)
{
    $n = strlen($word);
    return $n > 0 && vxr_pair_length($word, 0, $n, $noSpace) == $n;
}

//The references the indexer reads as the characters they stand for before it splits words: the
//markup characters, ASCII characters written by number, and as a space the no-break space and the
//named dashes, quotation marks and signs that stand between words.
function vxr_decode_entities($text)
{
    if (strpos($text, '&') === false)
        return $text;
    return preg_replace_callback('/&(#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6}|[A-Za-z]{2,6});/', function ($m) {
        $named = array('amp' => '&', 'lt' => '<', 'gt' => '>', 'quot' => '"', 'apos' => "'");
        $spaces = ',nbsp,ndash,mdash,hellip,laquo,raquo,lsaquo,rsaquo,lsquo,rsquo,sbquo,ldquo,rdquo,bdquo,'
            . 'middot,bull,copy,reg,trade,';
        $lower = strtolower($m[1]);
        if (isset($named[$lower]))
            return $named[$lower];
        if (strpos($spaces, ',' . $lower . ',') !== false)
            return ' ';
        if ($m[1][0] != '#')
            return $m[0];
        $code = $lower[1] == 'x' ? hexdec(substr($m[1], 2)) : (int)substr($m[1], 1);
        if (strpos(',160,169,171,174,183,187,8211,8212,8216,8217,8218,8220,8221,8222,8226,8230,8249,8250,8482,',
            ',' . $code . ',') !== false)
            return ' ';
        return $code >= 32 && $code < 127 ? chr($code) : $m[0];
    }, $text);
}

function vxr_is_consonant($word, $i)
{
    $c = $word[$i];
    if (strpos('aeiou', $c) !== false)
        return false;
    if ($c == 'y')
        return $i == 0 || !vxr_is_consonant($word, $i - 1);
    return true;
}

//How many vowel-consonant sequences the start of a word of this length has.
function vxr_measure($word, $length)
{
    $m = 0;
    $i = 0;
    while ($i < $length && vxr_is_consonant($word, $i))
        $i++;
    while ($i < $length) {
        while ($i < $length && !vxr_is_consonant($word, $i))
            $i++;
        if ($i >= $length)
            break;
        $m++;
        while ($i < $length && vxr_is_consonant($word, $i))
            $i++;
    }
    return $m;
}

function vxr_has_vowel($word, $length)
{
    for ($i = 0; $i < $length; $i++) {
        if (!vxr_is_consonant($word, $i))
            return true;
    }
    return false;
}

//consonant, vowel, consonant at the end, the last not w, x or y
function vxr_ends_cvc($word)
{
    $n = strlen($word);
    return $n >= 3 && vxr_is_consonant($word, $n - 3) && !vxr_is_consonant($word, $n - 2)
        && vxr_is_consonant($word, $n - 1) && strpos('wxy', $word[$n - 1]) === false;
}

function vxr_ends_with($word, $end)
{
    return strlen($word) >= strlen($end) && substr($word, -strlen($end)) === $end;
}

//The stem of an English word of lower-case letters: its plural, -ed and -ing endings, a final y
//and a final e taken off. Other words are their own stem.
function vxr_stem($word)
{
    if (strlen($word) < 3 || !preg_match('/^[a-z]+$/', $word))
        return $word;
    $w = $word;
    if (vxr_ends_with($w, 'sses') || vxr_ends_with($w, 'ies'))
        $w = substr($w, 0, -2);
    elseif (!vxr_ends_with($w, 'ss') && vxr_ends_with($w, 's'))
        $w = substr($w, 0, -1);
    $cut = 0;
    if (vxr_ends_with($w, 'eed')) {
        if (vxr_measure($w, strlen($w) - 3) > 0)
            $w = substr($w, 0, -1);
    } elseif (vxr_ends_with($w, 'ed') && vxr_has_vowel($w, strlen($w) - 2)) {
        $cut = 2;
    } elseif (vxr_ends_with($w, 'ing') && vxr_has_vowel($w, strlen($w) - 3)) {
        $cut = 3;
    }
    if ($cut > 0) {
        $w = substr($w, 0, -$cut);
        $n = strlen($w);
        $last = $n > 0 ? $w[$n - 1] : '';
        if (vxr_ends_with($w, 'at') || vxr_ends_with($w, 'bl') || vxr_ends_with($w, 'iz'))
            $w .= 'e';
        elseif ($n >= 2 && $last == $w[$n - 2] && vxr_is_consonant($w, $n - 1) && strpos('lsz', $last) === false)
            $w = substr($w, 0, -1);
        elseif (vxr_measure($w, $n) == 1 && vxr_ends_cvc($w))
            $w .= 'e';
    }
    if (vxr_ends_with($w, 'y') && vxr_has_vowel($w, strlen($w) - 1))
        $w = substr($w, 0, -1) . 'i';
    if (vxr_ends_with($w, 'e')) {
        $m = vxr_measure($w, strlen($w) - 1);
        if ($m > 1 || ($m == 1 && !vxr_ends_cvc(substr($w, 0, -1))))
            $w = substr($w, 0, -1);
    }
    return strlen($w) >= 3 ? $w : $word;
}

//The forms of a word that share its stem, the word itself first: the words a search for it also finds.
function vxr_word_forms($word)
{
    $forms = array($word);
    $stem = vxr_stem($word);
    if (strlen($stem) < 3 || !preg_match('/^[a-z]+$/', $word))
        return $forms;
    $last = substr($stem, -1);
    $bare = substr($stem, 0, -1);
    $tries = array($stem, $stem . 's', $stem . 'es', $stem . 'd', $stem . 'ed', $stem . 'ing', $stem . 'e',
        $stem . $last . 'ed', $stem . $last . 'ing', $bare . 'y', $bare . 'ies', $bare . 'ied', $bare . 'ying');
    $seen = array($word => true);
    foreach ($tries as $form) {
        if (isset($seen[$form]))
            continue;
        $seen[$form] = true;
        if (vxr_stem($form) === $stem)
            $forms[] = $form;
    }
    return $forms;
}

//The words of a query: what is searched, what is ignored, and the phrase; for each searched word
//its forms, the words looked up, and which searched word each form is.
function vxr_parse_query($query, $s)
{
    $all = vxr_words(vxr_decode_entities((string)$query), $s['noSpace']);
    $q = array('words' => array(), 'keys' => array(), 'ignored' => array(), 'phrase' => array(),
        'forms' => array(), 'lookups' => array(), 'termOf' => array());
    $seen = array();
    $single = $s['noSpace'] || vxr_has_east_asian($query);
    $withForms = $s['wordForms'] && !$s['caseSensitive'] && !$single;
    foreach ($all as $i => $word) {
        $key = vxr_lower($word);
        //A lone East Asian character that ends a run is searched by the pair before it.
        if ($i > 0 && vxr_is_single_pair_char($word, $s['noSpace'])
            && substr($all[$i - 1], -strlen($word)) === $word && strlen($all[$i - 1]) > strlen($word))
            continue;
        $q['phrase'][] = $s['caseSensitive'] ? $word : $key;
        if (vxr_is_ignored($word, $key, $s)) {
            if (!isset($seen['i' . $key])) {
                $seen['i' . $key] = true;
                $q['ignored'][] = $word;
            }
            continue;
        }
        $id = $s['caseSensitive'] ? $word : $key;
        if (isset($seen['w' . $id]) || count($q['words']) >= VXR_MAX_WORDS)
            continue;
        $seen['w' . $id] = true;
        $q['words'][] = $id;
        $q['keys'][] = $key;
        $forms = $withForms ? vxr_word_forms($key) : array($key);
        $set = array();
        foreach ($forms as $form) {
            if (!$s['caseSensitive'])
                $set[$form] = true;
            if (!isset($seen['k' . $form])) {
                $seen['k' . $form] = true;
                $q['lookups'][] = $form;
            }
        }
        $set[$id] = true;
        foreach ($set as $form => $yes) {
            if (!isset($q['termOf'][$form]))
                $q['termOf'][$form] = count($q['words']) - 1;
        }
        $q['forms'][] = array('list' => $forms, 'set' => $set);
    }
    return $q;
}

//Words the indexer never indexes: too short or excluded.
function vxr_is_ignored($word, $key, $s)
{
    return strlen($word) < 2 || isset($s['excludedSet'][$key]);
}

//Whether the text holds a CJK, Kana or Hangul character (UTF-8).
function vxr_has_east_asian($text)
{
    return preg_match('/[\x{1100}-\x{11FF}\x{2E80}-\x{2FDF}\x{3040}-\x{30FF}\x{3130}-\x{318F}\x{31C0}-\x{31FF}'
        . '\x{3400}-\x{4DBF}\x{4E00}-\x{9FFF}\x{A960}-\x{A97F}\x{AC00}-\x{D7FF}\x{F900}-\x{FAFF}'
        . '\x{FF66}-\x{FF9F}\x{FFA0}-\x{FFDC}]/u', $text) === 1;
}

//The pages of a word: array(FileID => weighted count), by binary search in the sorted word list.
function vxr_postings($key)
{
    static $cache = array();
    if (isset($cache[$key]))
        return $cache[$key];
    if (vxr_is_split())
        return $cache[$key] = vxr_split_postings($key);
    $list = isset($GLOBALS['arrHitInfo']) && is_array($GLOBALS['arrHitInfo']) ? $GLOBALS['arrHitInfo'] : array();
    $low = 0;
    $high = count($list) - 1;
    $entry = null;
    while ($low <= $high) {
        $mid = ($low + $high) >> 1;
        $comma = strpos($list[$mid], ',');
        $word = $comma === false ? $list[$mid] : substr($list[$mid], 0, $comma);
        $order = strcmp($word, $key);
        if ($order == 0) {
            $entry = $list[$mid];
            break;
        }
        if ($order < 0)
            $low = $mid + 1;
        else
            $high = $mid - 1;
    }
    $pages = array();
    if ($entry !== null) {
        $parts = explode(',', $entry);
        for ($p = 1; $p + 1 < count($parts); $p += 2) {
            $id = (int)$parts[$p];
            $pages[$id] = (isset($pages[$id]) ? $pages[$id] : 0) + (int)$parts[$p + 1];
        }
    }
    $cache[$key] = $pages;
    return $pages;
}

function vxr_files()
{
    if (vxr_is_split())
        return vxr_split_files();
    return isset($GLOBALS['arrFiles']) && is_array($GLOBALS['arrFiles']) ? $GLOBALS['arrFiles'] : array();
}

function vxr_total_files()
{
    return isset($GLOBALS['VxrTotalFiles']) ? (int)$GLOBALS['VxrTotalFiles'] : count(vxr_files());
}

//The page record of a FileID: the records stand in FileID order.
function vxr_file_by_id($id)
{
    if (vxr_is_split())
        return vxr_split_record($id);
    $files = vxr_files();
    $low = 0;
    $high = count($files) - 1;
    while ($low <= $high) {
        $mid = ($low + $high) >> 1;
        $fileId = (int)$files[$mid][0];
        if ($fileId == $id)
            return $files[$mid];
        if ($fileId < $id)
            $low = $mid + 1;
        else
            $high = $mid - 1;
    }
    return null;
}

//The page's length in words for the score; a page without text is measured by its size.
function vxr_page_length($record)
{
    //The build's figure, where the record has one.
    if (count($record) > 8)
        return $record[8] / 6 + 1;
    $text = strlen($record[6]) > 0 ? vxr_units($record[6]) : $record[7] * 1024 / 4;
    return ($text + 4 * (vxr_units($record[3]) + vxr_units($record[4]) + vxr_units($record[5]))) / 6 + 1;
}

//Characters of a text as a browser counts them (UTF-16 units) where the text is UTF-8, else its
//bytes: the measure of the build's figure.
function vxr_units($text)
{
    if (!preg_match('//u', $text))
        return strlen($text);
    return strlen($text) - preg_match_all('/[\x80-\xBF]/', $text) + preg_match_all('/[\xF0-\xF4]/', $text);
}

function vxr_average_length()
{
    if (isset($GLOBALS['VxrAverageLength']))
        return (float)$GLOBALS['VxrAverageLength'];
    $files = vxr_files();
    $total = 0;
    foreach ($files as $record)
        $total += vxr_page_length($record);
    return count($files) > 0 ? $total / count($files) : 1;
}

function vxr_field_text($record, $field)
{
    if ($field >= 1 && $field <= 3)
        return $record[$field + 2];
    if ($field == 4)
        return $record[1];
    return $record[3] . "\n|\n" . $record[4] . "\n|\n" . $record[5] . "\n|\n" . $record[6];
}

function vxr_count_words($text, $s)
{
    $counts = array();
    foreach (vxr_words(vxr_decode_entities($text), $s['noSpace']) as $word) {
        $w = $s['caseSensitive'] ? $word : vxr_lower($word);
        $counts[$w] = (isset($counts[$w]) ? $counts[$w] : 0) + 1;
    }
    return $counts;
}

function vxr_has_phrase($texts, $phrase, $s)
{
    $n = count($phrase);
    if ($n == 0)
        return false;
    foreach ($texts as $text) {
        $words = vxr_words(vxr_decode_entities($text), $s['noSpace']);
        for ($i = 0; $i + $n <= count($words); $i++) {
            $k = 0;
            while ($k < $n && ($s['caseSensitive'] ? $words[$i + $k] : vxr_lower($words[$i + $k])) === $phrase[$k])
                $k++;
            if ($k == $n)
                return true;
        }
    }
    return false;
}

function vxr_score($tf, $df, $total, $length, $average)
{
    $k1 = 1.2;
    $b = 0.75;
    return vxr_idf($df, $total) * $tf * ($k1 + 1) / ($tf + $k1 * (1 - $b + $b * $length / $average));
}

function vxr_idf($df, $total)
{
    return log(1 + ($total - $df + 0.5) / ($df + 0.5));
}

//The pages of searched word i: its own count, and the counts of its other forms at a lower weight.
function vxr_term_postings($q, $i)
{
    $forms = $q['forms'][$i]['list'];
    if (count($forms) == 1)
        return vxr_postings($forms[0]);
    $merged = array();
    foreach ($forms as $f => $form) {
        $weight = $f == 0 ? 1 : VXR_FORM_WEIGHT;
        foreach (vxr_postings($form) as $id => $count)
            $merged[$id] = (isset($merged[$id]) ? $merged[$id] : 0) + $count * $weight;
    }
    return $merged;
}

function vxr_by_score($a, $b)
{
    if ($a['score'] != $b['score'])
        return $a['score'] < $b['score'] ? 1 : -1;
    return (int)$a['record'][0] - (int)$b['record'][0];
}

//The file name as the indexer adds it to the title words.
function vxr_page_name_text($record)
{
    $name = rtrim($record[1], "/\\");
    $slash = strrpos(strtr($name, '\\', '/'), '/');
    return $slash === false ? $name : substr($name, $slash + 1);
}

//Searches the whole text through the word list.
function vxr_search_index(&$q, $s)
{
    $n = count($q['words']);
    $postings = array();
    for ($i = 0; $i < $n; $i++)
        $postings[$i] = vxr_term_postings($q, $i);
    $needAll = $s['matching'] != 1;
    $from = 0;
    for ($i = 1; $i < $n; $i++) {
        if (count($postings[$i]) < count($postings[$from]))
            $from = $i;
    }
    $candidates = array();
    for ($i = 0; $i < $n; $i++) {
        if ($needAll && $i != $from)
            continue;
        foreach ($postings[$i] as $id => $count)
            $candidates[$id] = true;
    }
    $total = vxr_total_files();
    $average = vxr_average_length();
    $hits = array();
    foreach (array_keys($candidates) as $id) {
        $record = vxr_file_by_id($id);
        if ($record === null)
            continue;
        $exact = null;
        $score = 0;
        $matched = 0;
        $length = vxr_page_length($record);
        for ($i = 0; $i < $n; $i++) {
            $tf = isset($postings[$i][$id]) ? $postings[$i][$id] : 0;
            if ($tf > 0 && $s['caseSensitive'] && strlen($record[6]) > 0) {
                if ($exact === null)
                    $exact = vxr_count_words(vxr_field_text($record, 0) . "\n|\n" . vxr_page_name_text($record), $s);
                if (!isset($exact[$q['words'][$i]]))
                    $tf = 0;
            }
            if ($tf > 0) {
                $matched++;
                $score += vxr_score($tf, count($postings[$i]), $total, $length, $average);
            }
        }
        if ($matched == 0 || ($needAll && $matched < $n))
            continue;
        if ($s['matching'] == 2 && strlen($record[6]) > 0
            && !vxr_has_phrase(array($record[3], $record[4], $record[5], $record[6]), $q['phrase'], $s))
            continue;
        $hits[] = array('record' => $record, 'score' => $score);
    }
    $q['idf'] = array();
    for ($i = 0; $i < $n; $i++)
        $q['idf'][$i] = vxr_idf(count($postings[$i]), $total);
    return $hits;
}

//Searches one field of every page: title, keywords, description or file name.
function vxr_search_field($q, $s)
{
    $files = vxr_files();
    $n = count($q['words']);
    $needAll = $s['matching'] != 1;
    $found = array();
    $df = array();
    $totalLength = 0;
    foreach ($files as $record) {
        $text = vxr_field_text($record, $s['field']);
        if ($s['field'] == 4) {
            //File names are matched by parts, so "guide" finds install-guide.html.
            $name = $s['caseSensitive'] ? $text : vxr_lower($text);
            $counts = array();
            foreach ($q['words'] as $word) {
                if (strpos($name, $word) !== false)
                    $counts[$word] = 1;
            }
            $length = 1;
        } else {
            $counts = vxr_count_words($text, $s);
            $length = count(vxr_words($text, $s['noSpace'])) + 1;
        }
        $totalLength += $length;
        $matched = 0;
        foreach ($q['words'] as $word) {
            if (isset($counts[$word])) {
                $matched++;
                $df[$word] = (isset($df[$word]) ? $df[$word] : 0) + 1;
            }
        }
        if ($matched == 0 || ($needAll && $matched < $n))
            continue;
        if ($s['matching'] == 2 && count($q['phrase']) > 1) {
            $subject = $s['caseSensitive'] ? $text : vxr_lower($text);
            if (!($s['field'] == 4 && strpos($subject, implode(' ', $q['phrase'])) !== false)
                && !vxr_has_phrase(array($text), $q['phrase'], $s))
                continue;
        }
        $found[] = array('record' => $record, 'counts' => $counts, 'length' => $length);
    }
    $average = count($files) > 0 ? $totalLength / count($files) : 1;
    $hits = array();
    foreach ($found as $item) {
        $score = 0;
        foreach ($q['words'] as $word) {
            if (isset($item['counts'][$word]))
                $score += vxr_score($item['counts'][$word], $df[$word], count($files), $item['length'], $average);
        }
        $hits[] = array('record' => $item['record'], 'score' => $score);
    }
    return $hits;
}

//Whether a searched word or one of its forms may stand in a text: whether the text holds it at all.
function vxr_may_hold($text, $q, $s)
{
    if ($text === '')
        return false;
    if (strpos($text, '&') !== false)
        return true;
    $subject = $s['caseSensitive'] ? $text : vxr_lower($text);
    foreach ($q['forms'] as $i => $forms) {
        if (strpos($subject, $q['words'][$i]) !== false)
            return true;
        for ($f = 1; $f < count($forms['list']); $f++) {
            if (strpos($subject, $forms['list'][$f]) !== false)
                return true;
        }
    }
    return false;
}

//The words of a text that a search can match, in order, lower case unless the search is
//case-sensitive; a short text (limit 0) with its references decoded, a page's text as it
//stands, the first limit pieces of it.
function vxr_match_words($text, $s, $limit)
{
    if ($limit == 0)
        $text = vxr_decode_entities($text);
    $text = vxr_spaced($text, $s['noSpace'], false);
    if ($s['noSpace'] || vxr_has_east_asian($text)) {
        $pieces = vxr_words($text, $s['noSpace']);
    } else {
        $pieces = preg_split('/[ \t\n\x0B\f\r!()+={}\[\]|:;"\'<,>?\/]/', $text, $limit > 0 ? $limit + 1 : -1);
        if ($limit > 0 && count($pieces) > $limit)
            array_pop($pieces);
    }
    $words = array();
    foreach ($pieces as $word) {
        $word = rtrim(ltrim($word, '~`@^* -_\\.'), '~`@#$%^&* -_\\.');
        if ($word === '')
            continue;
        $key = vxr_lower($word);
        if (!vxr_is_ignored($word, $key, $s))
            $words[] = $s['caseSensitive'] ? $word : $key;
    }
    return $words;
}

//Which searched word a word is (-1: none).
function vxr_term_of($q, $word)
{
    return isset($q['termOf'][$word]) ? $q['termOf'][$word] : -1;
}

//The parts of the file name without its extension, split at what is not a letter or digit.
function vxr_name_parts($record, $s)
{
    $name = preg_replace('/\.[A-Za-z0-9]{1,5}$/D', '', vxr_page_name_text($record));
    if (!$s['caseSensitive'])
        $name = vxr_lower($name);
    return array('whole' => $name, 'parts' => preg_split('/[^A-Za-z0-9\x80-\xFF]+/', $name));
}

//Whether the searched words stand in the words in the order of the query (2), or all within a
//few words of each other (1).
function vxr_closeness($words, $q)
{
    $n = count($q['words']);
    $count = count($words);
    $last = array();
    $best = -1;
    for ($i = 0; $i < $count; $i++) {
        $t = vxr_term_of($q, $words[$i]);
        if ($t < 0)
            continue;
        if ($t == 0 && $i + $n <= $count) {
            for ($k = 1; $k < $n && isset($q['forms'][$k]['set'][$words[$i + $k]]); $k++) {
            }
            if ($k == $n)
                return 2;
        }
        $last[$t] = $i;
        if (count($last) == $n) {
            $first = min($i, min($last));
            if ($best < 0 || $i - $first + 1 < $best)
                $best = $i - $first + 1;
        }
    }
    return $best > 0 && $best <= $n + 2 ? 1 : 0;
}

//What a page gains by where the searched words stand in it.
function vxr_place_bonus($record, $q, $s, $sum)
{
    $n = count($q['words']);
    $title = vxr_may_hold($record[3], $q, $s) ? vxr_match_words($record[3], $s, 0) : array();
    $meta = vxr_may_hold($record[4], $q, $s) || vxr_may_hold($record[5], $q, $s)
        ? vxr_match_words($record[4] . ' | ' . $record[5], $s, 0) : array();
    $name = vxr_name_parts($record, $s);
    $inTitle = array(); //per searched word: 1 as typed, less for another form
    $bonus = 0;
    $titleHits = 0;
    $titleWeight = 0;
    foreach ($title as $word) {
        $t = vxr_term_of($q, $word);
        if ($t >= 0) {
            $weight = (string)$word === (string)$q['words'][$t] ? 1 : VXR_FORM_WEIGHT;
            $inTitle[$t] = max(isset($inTitle[$t]) ? $inTitle[$t] : 0, $weight);
        }
    }
    for ($i = 0; $i < $n; $i++) {
        $set = $q['forms'][$i]['set'];
        $inMeta = false;
        $inName = 0;
        foreach ($meta as $word) {
            if (isset($set[$word])) {
                $inMeta = true;
                break;
            }
        }
        foreach ($name['parts'] as $part) {
            if (isset($set[$part])) {
                $inName = (string)$part === (string)$q['words'][$i] ? 1 : VXR_FORM_WEIGHT;
                if ($inName == 1)
                    break;
            }
        }
        if (isset($inTitle[$i])) {
            $titleHits++;
            $titleWeight += $inTitle[$i];
            $bonus += VXR_IN_TITLE * $inTitle[$i] * $q['idf'][$i];
        } elseif ($inMeta) {
            $bonus += VXR_IN_META * $q['idf'][$i];
        }
        if ($inName > 0)
            $bonus += VXR_IN_NAME * $inName * $q['idf'][$i];
    }
    if ($titleHits == $n) {
        $others = 0;
        foreach ($title as $word) {
            if (vxr_term_of($q, $word) < 0 && !preg_match('/^[0-9][0-9.]*$/D', $word))
                $others++;
        }
        $titleBonus = $others == 0 ? VXR_WHOLE_TITLE * $sum : VXR_TITLE_SHARE * $sum * $n / ($n + $others);
        $bonus += $titleBonus * $titleWeight / $n;
    }
    //The file name, or a part of it, is the query: add_executable.html for "add_executable",
    //sql-createindex.html for "create index".
    $whole = false;
    foreach (array('', '_', '-') as $glue)
        $whole = $whole || $name['whole'] === implode($glue, $q['words']);
    foreach ($name['parts'] as $part)
        $whole = $whole || ($n >= 2 && $part === implode('', $q['words']));
    if ($whole)
        $bonus += VXR_WHOLE_NAME * $sum;
    if ($n >= 2 && vxr_closeness($title, $q) == 2)
        $bonus += VXR_TITLE_PHRASE * $sum;
    return $bonus;
}

//What a page gains by the searched words standing together in its text.
function vxr_text_bonus($record, $q, $s, $sum)
{
    if (count($q['words']) < 2)
        return 0;
    $near = vxr_closeness(vxr_match_words($record[6], $s, VXR_NEAR_WORDS), $q);
    return $near == 2 ? VXR_TEXT_PHRASE * $sum : ($near == 1 ? VXR_TEXT_NEAR * $sum : 0);
}

//The pages ordered by their counts; the best of them ordered again by where the words stand in
//their titles, keywords, descriptions and names; and the best of those by the words standing
//together in their texts.
function vxr_rerank($hits, $q, $s)
{
    $sum = 0;
    foreach ($q['idf'] as $idf)
        $sum += $idf;
    usort($hits, 'vxr_by_score');
    $places = min(count($hits), VXR_PLACES);
    for ($h = 0; $h < $places; $h++)
        $hits[$h]['score'] += vxr_place_bonus($hits[$h]['record'], $q, $s, $sum);
    $best = array_slice($hits, 0, $places);
    usort($best, 'vxr_by_score');
    $hits = array_merge($best, array_slice($hits, $places));
    $top = min(count($hits), VXR_RERANK);
    for ($h = 0; $h < $top; $h++)
        $hits[$h]['score'] += vxr_text_bonus($hits[$h]['record'], $q, $s, $sum);
    $best = array_slice($hits, 0, $top);
    usort($best, 'vxr_by_score');
    return array_merge($best, array_slice($hits, $top));
}

//The pages of a search in the order of their counts alone, which decides the pages ordered again.
function vxr_by_counts($query, $s)
{
    $q = vxr_parse_query($query, $s);
    $hits = count($q['words']) > 0 ? vxr_search_index($q, $s) : array();
    usort($hits, 'vxr_by_score');
    return $hits;
}

function vxr_search($query, $s)
{
    $q = vxr_parse_query($query, $s);
    $hits = array();
    if (count($q['words']) > 0 && $s['field'] >= 1 && $s['field'] <= 4) {
        $hits = vxr_search_field($q, $s);
        usort($hits, 'vxr_by_score');
    } elseif (count($q['words']) > 0) {
        $hits = vxr_rerank(vxr_search_index($q, $s), $q, $s);
    }
    return array('query' => $q, 'hits' => $hits);
}

//Indexed texts keep their entities (&amp; renders as &) but bring no markup of their own.
function vxr_escape_text($text)
{
    return str_replace(array('<', '>'), array('&lt;', '&gt;'), $text);
}

//For what the visitor typed and for addresses: everything escaped.
function vxr_escape_html($text)
{
    return str_replace(array('&', '<', '>', '"', "'"), array('&amp;', '&lt;', '&gt;', '&quot;', '&#39;'), (string)$text);
}

function vxr_font_open($font, $tag, $class)
{
    static $sizes = array('', 'x-small', 'small', 'medium', 'large', 'x-large', 'xx-large', 'xxx-large');
    $attributes = '';
    if (is_array($font) && count($font) >= 7) {
        if ($font[0] != '') {
            $class .= ' ' . $font[0];
        } elseif ((int)$font[1] != 1) {
            $style = array();
            if ($font[3] != '')
                $style[] = 'font-family:' . $font[3];
            $size = (int)$font[2];
            if ($size >= 1 && $size <= 7)
                $style[] = 'font-size:' . $sizes[$size];
            if ($font[4] == 1 || $font[4] == 3)
                $style[] = 'font-style:italic';
            if ($font[4] == 2 || $font[4] == 3)
                $style[] = 'font-weight:bold';
            if ($font[5] != '')
                $style[] = 'color:' . $font[5];
            $style[] = 'text-decoration:' . ($font[6] == 1 ? 'underline' : 'none');
            $attributes = ' style="' . vxr_escape_html(implode(';', $style)) . '"';
        }
    }
    return '<' . $tag . ' class="' . vxr_escape_html($class) . '"' . $attributes . '>';
}

//The searched words and their forms, as keys.
function vxr_wanted($q)
{
    $wanted = array_flip($q['words']);
    foreach ($q['forms'] as $forms)
        $wanted += $forms['set'];
    return $wanted;
}

function vxr_highlight($text, $q, $s, $font)
{
    $marks = array();
    $wanted = vxr_wanted($q);
    foreach (vxr_word_spans($text, $s['noSpace']) as $span) {
        $word = substr($text, $span[0], $span[1] - $span[0]);
        if (isset($wanted[$s['caseSensitive'] ? $word : vxr_lower($word)])) {
            for ($k = $span[0]; $k < $span[1]; $k++)
                $marks[$k] = true;
        }
    }
    $out = '';
    $open = vxr_font_open($font, 'mark', 'vxr-hit');
    $n = strlen($text);
    $i = 0;
    while ($i < $n) {
        $marked = isset($marks[$i]);
        $j = $i;
        while ($j < $n && isset($marks[$j]) == $marked)
            $j++;
        $piece = vxr_escape_text(substr($text, $i, $j - $i));
        $out .= $marked ? $open . $piece . '</mark>' : $piece;
        $i = $j;
    }
    return $out;
}

//Moves a cut forward to the start of a whole character (UTF-8) and out of an entity such as &amp;.
function vxr_cut_forward($text, $position)
{
    $n = strlen($text);
    while ($position < $n && (ord($text[$position]) & 0xC0) == 0x80)
        $position++;
    $amp = strrpos(substr($text, 0, $position), '&');
    if ($amp !== false && $position - $amp <= 8) {
        $semicolon = strpos($text, ';', $amp);
        if ($semicolon !== false && $semicolon >= $position && $semicolon - $amp <= 9)
            return $semicolon + 1;
    }
    return $position;
}

function vxr_cut_back($text, $position, $start)
{
    while ($position > $start && $position < strlen($text) && (ord($text[$position]) & 0xC0) == 0x80)
        $position--;
    $amp = strrpos(substr($text, $start, $position - $start), '&');
    if ($amp !== false) {
        $amp += $start;
        $semicolon = strpos($text, ';', $amp);
        if (($semicolon === false || $semicolon >= $position) && $position - $amp < 9)
            return $amp;
    }
    return $position;
}

//At most maxChars characters of the text around its first hit.
function vxr_excerpt($record, $q, $s)
{
    $text = strlen($record[6]) > 0 ? $record[6] : $record[5];
    $max = $s['maxChars'];
    if (preg_match('//u', $text) && function_exists('mb_strlen')) {
        //Characters, not bytes: widen the byte budget by the text's bytes per character.
        $chars = mb_strlen($text, 'UTF-8');
        if ($chars > 0)
            $max = (int)floor($max * strlen($text) / $chars);
    }
    $n = strlen($text);
    if ($n <= $max)
        return array($text, false, false);
    $first = -1;
    $wanted = vxr_wanted($q);
    //Only up to the first hit.
    vxr_word_spans($text, $s['noSpace'], function ($from, $to) use ($text, $wanted, $s, &$first) {
        $word = substr($text, $from, $to - $from);
        if (isset($wanted[$s['caseSensitive'] ? $word : vxr_lower($word)]))
            $first = $from;
        return $first >= 0;
    });
    $start = $first < 0 ? 0 : max(0, $first - (int)floor($max / 3));
    if ($start + $max > $n)
        $start = max(0, $n - $max);
    if ($start > 0) {
        $blank = strpos($text, ' ', $start);
        if ($blank !== false && $blank < $first && $blank - $start < 20)
            $start = $blank + 1;
        $start = vxr_cut_forward($text, $start);
    }
    $end = min($n, $start + $max);
    if ($end < $n) {
        $lastBlank = strrpos(substr($text, 0, $end), ' ');
        if ($lastBlank !== false && $lastBlank > $start + $max / 2 && $lastBlank > $first)
            $end = $lastBlank;
        $end = vxr_cut_back($text, $end, $start);
    }
    return array(substr($text, $start, $end - $start), $start > 0, $end < $n);
}

function vxr_link_url($record, $s)
{
    $url = $record[1];
    if ($s['rootUrl'] != '') {
        $scheme = strpos($url, '://');
        if ($scheme !== false && $scheme > 0) {
            $slash = strpos($url, '/', $scheme + 3);
            $url = $slash === false ? '' : substr($url, $slash + 1);
        } else {
            $url = ltrim($url, "/\\");
        }
        $url = $s['rootUrl'] . $url;
    }
    if ($s['linkCase'] == 1)
        $url = vxr_lower($url);
    elseif ($s['linkCase'] == 2)
        $url = vxr_upper($url);
    $parameters = ltrim($s['linkParameters'], '?&');
    if ($parameters != '') {
        $hash = strpos($url, '#');
        $fragment = $hash === false ? '' : substr($url, $hash);
        $base = $hash === false ? $url : substr($url, 0, $hash);
        $url = $base . (strpos($base, '?') === false ? '?' : '&') . $parameters . $fragment;
    }
    return $url;
}

//Results link only to web, file and relative addresses: an address of any other scheme
//(javascript:, data:, ...) is shown as text and never followed. Browsers drop tabs and line
//breaks and leading controls and blanks first.
function vxr_is_safe_link($url)
{
    $bare = ltrim(str_replace(array("\t", "\n", "\r"), '', (string)$url), "\x00..\x20");
    if (!preg_match('/^([A-Za-z][A-Za-z0-9+.\-]*):/', $bare, $match))
        return true;
    return preg_match('/^(https?|file)$/i', $match[1]) == 1;
}

function vxr_result_item($hit, $number, $q, $s)
{
    $record = $hit['record'];
    $url = vxr_link_url($record, $s);
    $target = $s['linkTarget'] != '' ? ' target="' . vxr_escape_html($s['linkTarget']) . '"' : '';
    $safe = vxr_is_safe_link($url);
    $link = $safe ? '<a href="' . vxr_escape_html($url) . '"' . $target : '<span';
    $linkEnd = $safe ? '</a>' : '</span>';
    $title = $record[3];
    if (trim($title) == '')
        $title = $record[1];
    $out = '<li class="vxr-item">';
    if ($s['showTitle'] || (!$s['showUrl'] && !$s['showText'] && !$s['showInfo'])) {
        $out .= '<h2 class="vxr-heading">';
        if ($s['numbered'])
            $out .= '<span class="vxr-number">' . $number . '.</span> ';
        $out .= $link . ' class="vxr-link">' . vxr_font_open($s['titleFont'], 'span', 'vxr-title')
            . vxr_highlight($title, $q, $s, $s['hitTitleFont']) . '</span>' . $linkEnd . '</h2>';
    } elseif ($s['numbered']) {
        $out .= '<span class="vxr-number">' . $number . '.</span> ';
    }
    if ($s['showText']) {
        list($excerpt, $before, $after) = vxr_excerpt($record, $q, $s);
        if ($excerpt != '')
            $out .= vxr_font_open($s['textFont'], 'p', 'vxr-text') . ($before ? '&hellip; ' : '')
                . vxr_highlight($excerpt, $q, $s, $s['hitTextFont']) . ($after ? ' &hellip;' : '') . '</p>';
    }
    if ($s['showUrl']) {
        $shown = vxr_escape_html($url);
        $out .= vxr_font_open($s['urlFont'], 'p', 'vxr-url')
            . ($s['showTitle'] ? $shown : $link . ' class="vxr-link">' . $shown . $linkEnd) . '</p>';
    }
    if ($s['showInfo']) {
        $info = array();
        if ($s['showSize'])
            $info[] = (int)$record[7] . ' KB';
        if ($s['showDate'] && $record[2] != '')
            $info[] = vxr_escape_text($record[2]);
        if (count($info) > 0)
            $out .= vxr_font_open($s['infoFont'], 'p', 'vxr-info') . implode(' &middot; ', $info) . '</p>';
    }
    if ($s['lines'])
        $out .= '<hr class="vxr-line">';
    return $out . '</li>';
}

function vxr_page_url($query, $page)
{
    return '?q=' . rawurlencode($query) . ($page > 1 ? '&p=' . $page : '');
}

//The character set the page is sent in: that of its Content-Type header, else PHP's default.
function vxr_page_charset()
{
    foreach (headers_list() as $header) {
        if (preg_match('/^content-type:.*;\s*charset\s*=\s*["\']?([^"\';\s]+)/i', $header, $match))
            return $match[1];
    }
    $charset = ini_get('default_charset');
    return $charset ? $charset : 'UTF-8';
}

//A search that found nothing offers the same words to the web search of the configuration
//block, when there is one. Web searches read their query in UTF-8, and the browser sends the
//words in the page's character set.
function vxr_web_search($query, $s)
{
    $words = trim(preg_replace('/[ \t\r\n\x0B\f]+/', ' ', $query));
    if ($s['webSearch'] == '' || $words == '')
        return '';
    $encoded = $words;
    $charset = vxr_page_charset();
    if (strcasecmp($charset, 'UTF-8') != 0 && strcasecmp($charset, 'utf8') != 0 && function_exists('iconv')) {
        $converted = @iconv($charset, 'UTF-8', $words);
        if ($converted !== false)
            $encoded = $converted;
    }
    $target = $s['linkTarget'] != '' ? $s['linkTarget'] : '_top';
    return '<p class="vxr-web"><a class="vxr-web-link" href="' . vxr_escape_html($s['webSearch'] . rawurlencode($encoded))
        . '" target="' . vxr_escape_html($target) . '" rel="noopener">Search the web for <strong>'
        . vxr_escape_html($words) . '</strong></a></p>';
}

//The complete result: summary, one page of results, page links and the closing lines.
function vxr_render_results($query, $page, $s)
{
    $found = vxr_search($query, $s);
    $q = $found['query'];
    $hits = $found['hits'];
    $pages = max(1, (int)ceil(count($hits) / $s['perPage']));
    $page = min($pages, max(1, (int)$page));
    $out = $s['decorateBefore'];
    $ignored = array_flip($q['ignored']);
    $typed = array();
    foreach (vxr_words($query, $s['noSpace']) as $word) {
        $shown = vxr_escape_html($word);
        $typed[] = isset($ignored[$word]) ? '<del class="vxr-ignored" title="' . $shown . '">' . $shown . '</del>' : $shown;
    }
    $out .= '<p class="vxr-summary" role="status"><span class="vxr-yoursearch">' . vxr_escape_html($s['yourSearch'])
        . ':</span> <strong>' . implode(' ', $typed) . '</strong> <span class="vxr-count">' . vxr_escape_html($s['find'])
        . ' ' . count($hits) . ' ' . vxr_escape_html($s['items']) . '</span></p>';
    if (count($hits) > 0) {
        $first = ($page - 1) * $s['perPage'];
        $last = min(count($hits), $first + $s['perPage']);
        $out .= '<ol class="vxr-list" start="' . ($first + 1) . '">';
        for ($i = $first; $i < $last; $i++)
            $out .= vxr_result_item($hits[$i], $i + 1, $q, $s);
        $out .= '</ol>';
    } else {
        $out .= vxr_web_search($query, $s);
    }
    if ($pages > 1) {
        $out .= '<nav class="vxr-pages" aria-label="' . vxr_escape_html($s['resultPage']) . '"><span class="vxr-pages-label">'
            . vxr_escape_html($s['resultPage']) . ':</span> ';
        if ($page > 1)
            $out .= '<a class="vxr-previous" rel="prev" href="' . vxr_escape_html(vxr_page_url($query, $page - 1)) . '">'
                . vxr_escape_html($s['previous']) . '</a> ';
        $to = min($pages, max(1, $page - 5) + 9);
        $from = max(1, $to - 9);
        for ($i = $from; $i <= $to; $i++) {
            if ($i == $page)
                $out .= '<span class="vxr-current" aria-current="page">' . $i . '</span> ';
            else
                $out .= '<a href="' . vxr_escape_html(vxr_page_url($query, $i)) . '">' . $i . '</a> ';
        }
        if ($page < $pages)
            $out .= '<a class="vxr-next" rel="next" href="' . vxr_escape_html(vxr_page_url($query, $page + 1)) . '">'
                . vxr_escape_html($s['next']) . '</a>';
        $out .= '</nav>';
    }
    $out .= $s['decorateAfter'];
    $out .= '<p class="vxr-actions"><a href="?" class="vxr-new">' . vxr_escape_html($s['newSearch']) . '</a> '
        . '<a href="#" class="vxr-close" hidden onclick="window.close();return false;">'
        . vxr_escape_html($s['closeWindow']) . '</a></p>';
    if ($s['poweredBy'])
        $out .= '<p class="vxr-powered">Powered by <a href="' . vxr_escape_html($s['website']) . '">Vexora</a></p>';
    //A window of its own (opened by the form's target) can be closed; a results frame hides
    //the search box of the page it repeats.
    $flags = JSON_HEX_TAG | JSON_HEX_AMP | JSON_HEX_APOS | JSON_HEX_QUOT;
    $out .= '<script>(function(){var d=document;if(window.name&&(window.name==' . json_encode($s['target'], $flags)
        . '||window.name==' . json_encode($s['formFrame'], $flags) . ')&&window.top!==window.self)'
        . 'd.documentElement.className+=" vxr-framed";'
        . 'if(window.top===window.self&&(window.opener||(history.length==1&&d.referrer))){'
        . 'var c=d.querySelectorAll(".vxr-close");for(var i=0;i<c.length;i++)c[i].hidden=false;}})();</script>';
    return array('html' => $out, 'count' => count($hits));
}

//The split data. webdata.php holds $VxrSplit (the number of word files, the number of files
//without texts and the FileID each file of pages starts with) and the figures of the whole
//site; "webdata-wN.php" returns the words whose hash is N ("word,FileID,Count,Length,..."),
//"webdata-pN.php" page records and "webdata-tN.php" every record without its text, in larger
//files. A search reads only what it needs.

function vxr_is_split()
{
    return isset($GLOBALS['VxrSplit']) && is_array($GLOBALS['VxrSplit']);
}

//The word file of a key: a hash of the bytes of its stem, the sum the build makes, so that every
//form of a word stands in one file.
function vxr_shard_of($key)
{
    $key = vxr_stem((string)$key);
    $hash = 0;
    $n = strlen($key);
    for ($i = 0; $i < $n; $i++)
        $hash = ($hash * 31 + ord($key[$i])) % 1000003;
    return $hash % max(1, (int)$GLOBALS['VxrSplit']['shards']);
}

//The file of pages that holds a FileID: the last one starting at or before it.
function vxr_chunk_of($id)
{
    $starts = $GLOBALS['VxrSplit']['starts'];
    $low = 0;
    $high = count($starts) - 1;
    while ($low < $high) {
        $mid = ($low + $high + 1) >> 1;
        if ($starts[$mid] <= $id)
            $low = $mid;
        else
            $high = $mid - 1;
    }
    return $low;
}

//The array one file of the split data returns; the names are made here from numbers only.
function vxr_split_file($kind, $number)
{
    $data = @include dirname(__FILE__) . '/webdata-' . $kind . (int)$number . '.php';
    if (!is_array($data)) {
        $GLOBALS['VxrSplitFailed'] = true;
        return array();
    }
    return $data;
}

function vxr_split_postings($key)
{
    $entry = isset($GLOBALS['VxrSplitWords'][$key]) ? $GLOBALS['VxrSplitWords'][$key] : null;
    $pages = array();
    if ($entry !== null) {
        $parts = explode(',', $entry);
        $n = count($parts);
        for ($p = 1; $p + 2 < $n; $p += 3) {
            $id = (int)$parts[$p];
            $pages[$id] = (isset($pages[$id]) ? $pages[$id] : 0) + (int)$parts[$p + 1];
            $GLOBALS['VxrSplitLengths'][$id] = (int)$parts[$p + 2];
        }
    }
    return $pages;
}

//The record of a FileID; a page whose record is not read stands for itself with its length
//alone, which is all ranking needs of it.
function vxr_split_record($id)
{
    if (isset($GLOBALS['VxrSplitRecords'][$id]))
        return $GLOBALS['VxrSplitRecords'][$id];
    if (!isset($GLOBALS['VxrSplitLengths'][$id]))
        return null;
    return array((int)$id, '', '', '', '', '', '', 0, $GLOBALS['VxrSplitLengths'][$id]);
}

function vxr_split_files()
{
    $records = isset($GLOBALS['VxrSplitRecords']) ? $GLOBALS['VxrSplitRecords'] : array();
    ksort($records, SORT_NUMERIC);
    return array_values($records);
}

//Keeps the records of the wanted pages (all when $wanted is null) from files of kind p or t.
function vxr_split_read_records($kind, $chunks, $wanted)
{
    foreach (array_keys($chunks) as $chunk) {
        foreach (vxr_split_file($kind, $chunk) as $record) {
            $id = (int)$record[0];
            if ($wanted !== null && !isset($wanted[$id]))
                continue;
            if ($kind == 'p' || !isset($GLOBALS['VxrSplitRecords'][$id]))
                $GLOBALS['VxrSplitRecords'][$id] = $record;
            $GLOBALS['VxrSplitLengths'][$id] = (int)$record[8];
        }
    }
}

//Reads what a search of the query needs for the result page: the entries of its words (or,
//for a search of one field, every record without its text), then the records of the pages
//shown. Ranking needs only the lengths the word files carry and the records of the best pages,
//whose titles and texts order them again, unless the case or the phrase must be checked in the
//texts: then the records of every page found are read.
function vxr_split_load($query, $page, $s)
{
    $GLOBALS['VxrSplitWords'] = array();
    $GLOBALS['VxrSplitLengths'] = array();
    $GLOBALS['VxrSplitRecords'] = array();
    $q = vxr_parse_query($query, $s);
    $field = $s['field'] >= 1 && $s['field'] <= 4;
    if ($field) {
        vxr_split_read_records('t', array_fill(0, $GLOBALS['VxrSplit']['textless'], true), null);
    } else {
        $shards = array();
        foreach ($q['lookups'] as $key)
            $shards[vxr_shard_of($key)][] = $key;
        foreach ($shards as $shard => $keys) {
            $wanted = array_flip($keys);
            foreach (vxr_split_file('w', $shard) as $entry) {
                $comma = strpos($entry, ',');
                $word = $comma === false ? $entry : substr($entry, 0, $comma);
                if (isset($wanted[$word]))
                    $GLOBALS['VxrSplitWords'][$word] = $entry;
            }
        }
    }
    if ($field) {
        $found = vxr_search($query, $s);
        $hits = $found['hits'];
    } else {
        $hits = vxr_by_counts($query, $s);
    }
    $from = 0;
    $to = count($hits);
    if ($field || !($s['caseSensitive'] || $s['matching'] == 2)) {
        $pages = max(1, (int)ceil(count($hits) / $s['perPage']));
        $shown = $page >= 1 ? min($page, $pages) : 1;
        $from = ($shown - 1) * $s['perPage'];
        $to = min(count($hits), $from + $s['perPage']);
    }
    $wanted = array();
    $chunks = array();
    //The pages shown, and the best pages by their counts, which are ordered again by their
    //titles and texts.
    $best = $field ? 0 : min(count($hits), VXR_PLACES);
    for ($h = 0; $h < max($best, $to); $h++) {
        if ($h >= $best && $h < $from)
            $h = $from;
        $id = (int)$hits[$h]['record'][0];
        $wanted[$id] = true;
        $chunks[vxr_chunk_of($id)] = true;
    }
    vxr_split_read_records('p', $chunks, $wanted);
}

function vxr_request_value($name)
{
    return isset($_GET[$name]) && is_string($_GET[$name]) ? $_GET[$name] : '';
}

//Writes the results of the request's query, when it has one.
function vxr_run()
{
    $query = vxr_request_value('q');
    if (trim($query) == '')
        return;
    $s = vxr_settings();
    if (function_exists('vxr_load_data'))
        vxr_load_data($query, $s);
    elseif (vxr_is_split())
        vxr_split_load($query, (int)vxr_request_value('p'), $s);
    if (!empty($GLOBALS['VxrSplitFailed'])) {
        echo '<p class="vxr-error" role="alert">The search index cannot be loaded.</p>';
        return;
    }
    $result = vxr_render_results($query, (int)vxr_request_value('p'), $s);
    echo '<div class="vxr-results" id="vxrResults" role="region" aria-label="' . vxr_escape_html($s['yourSearch']) . '">'
        . $result['html'] . '</div>';
}
