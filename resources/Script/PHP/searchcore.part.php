//The search core of the PHP search engines, shared by searchfunc.php and mysql/searchfuncmysql.php.
define('VXR_SEPARATORS', " \t\n\x0B\f\r!()+={}[]|:;\"'<,>?/");
define('VXR_LEAD_STRIP', "~`@^* -_\\.");
define('VXR_TRAIL_STRIP', "~`@#$%^&* -_\\.");
define('VXR_MAX_WORDS', 32); //a query of more words searches the first ones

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
    $s['rootUrl'] = (string)vxr_setting('RootReplaceURL', '');
    $s['website'] = (string)vxr_setting('VXRWebsite', '');
    $s['webSearch'] = (string)vxr_setting('InternetSearchURL', '');
    $s['noSpace'] = (int)vxr_setting('bNoSpace', 0) == 1;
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

//The words of a text as array(start, end) byte positions.
function vxr_word_spans($text, $noSpace)
{
    $spans = array();
    $n = strlen($text);
    $start = -1;
    $i = 0;
    while ($i <= $n) {
        $pair = $i < $n ? vxr_pair_length($text, $i, $n, $noSpace) : 0;
        $separator = $i == $n || $pair > 0 || strpos(VXR_SEPARATORS, $text[$i]) !== false;
        if ($separator && $start >= 0) {
            $s = $start;
            $e = $i;
            while ($s < $e && strpos(VXR_LEAD_STRIP, $text[$s]) !== false)
                $s++;
            while ($e > $s && strpos(VXR_TRAIL_STRIP, $text[$e - 1]) !== false)
                $e--;
            if ($e > $s)
                $spans[] = array($s, $e);
            $start = -1;
        }
        if ($pair > 0) {
            $next = $i + $pair < $n ? vxr_pair_length($text, $i + $pair, $n, $noSpace) : 0;
            $spans[] = array($i, $i + $pair + $next);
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

//The words of a query: what is searched, what is ignored, and the phrase.
function vxr_parse_query($query, $s)
{
    $all = vxr_words($query, $s['noSpace']);
    $q = array('words' => array(), 'keys' => array(), 'ignored' => array(), 'phrase' => array());
    $seen = array();
    foreach ($all as $i => $word) {
        $key = vxr_lower($word);
        //A lone East Asian character that ends a run is searched by the pair before it.
        if ($i > 0 && vxr_is_single_pair_char($word, $s['noSpace'])
            && substr($all[$i - 1], -strlen($word)) === $word && strlen($all[$i - 1]) > strlen($word))
            continue;
        $q['phrase'][] = $s['caseSensitive'] ? $word : $key;
        if (strlen($word) < 2 || strpos($s['excludedList'], ',' . $key . ',') !== false) {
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
    }
    return $q;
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
    $text = strlen($record[6]) > 0 ? strlen($record[6]) : $record[7] * 1024 / 4;
    return ($text + 4 * (strlen($record[3]) + strlen($record[4]) + strlen($record[5]))) / 6 + 1;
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
    foreach (vxr_words($text, $s['noSpace']) as $word) {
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
        $words = vxr_words($text, $s['noSpace']);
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
    $idf = log(1 + ($total - $df + 0.5) / ($df + 0.5));
    return $idf * $tf * ($k1 + 1) / ($tf + $k1 * (1 - $b + $b * $length / $average));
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
function vxr_search_index($q, $s)
{
    $n = count($q['words']);
    $postings = array();
    foreach ($q['keys'] as $i => $key)
        $postings[$i] = vxr_postings($key);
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

function vxr_search($query, $s)
{
    $q = vxr_parse_query($query, $s);
    $hits = array();
    if (count($q['words']) > 0)
        $hits = $s['field'] >= 1 && $s['field'] <= 4 ? vxr_search_field($q, $s) : vxr_search_index($q, $s);
    usort($hits, 'vxr_by_score');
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

function vxr_highlight($text, $q, $s, $font)
{
    $marks = array();
    $wanted = array_flip($q['words']);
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
    $wanted = array_flip($q['words']);
    foreach (vxr_word_spans($text, $s['noSpace']) as $span) {
        $word = substr($text, $span[0], $span[1] - $span[0]);
        if (isset($wanted[$s['caseSensitive'] ? $word : vxr_lower($word)])) {
            $first = $span[0];
            break;
        }
    }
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

//The word file of a key: a hash of its bytes, the sum the build makes.
function vxr_shard_of($key)
{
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
//shown. Ranking needs only the lengths the word files carry, unless the case or the phrase
//must be checked in the texts: then the records of every page found are read.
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
        foreach ($q['keys'] as $key)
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
    $found = vxr_search($query, $s);
    $hits = $found['hits'];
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
    for ($h = $from; $h < $to; $h++) {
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
