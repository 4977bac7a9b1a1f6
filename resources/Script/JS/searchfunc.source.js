// Vexora site search: the search core and its two hosts.
//
// The same file runs in a visitor's browser (JavaScript search engines) and
// in classic ASP's server-side JScript (ASP search engines), so it keeps to
// what JScript 5.5 understands: var and function, no let/const, arrow
// functions, classes, JSON or the array methods of later editions.
//
// It reads the configuration block written in front of it (texts, options,
// fonts) and the word list arrHitInfo ("word,FileID,Count,FileID,Count...",
// sorted by word) and page list arrFiles ([FileID, FileName, date, Title,
// Keywords, Description, Text, Size, Length], in FileID order) of the web data
// file. The split form of the data (VxrSplit) keeps them in small files that a
// search loads as it needs them.

var VXR_SEPARATORS = " \t\n\x0B\f\r!()+={}[]|:;\"'<,>?/\u00A0";
var VXR_LEAD_STRIP = "~`@^* -_\\.";
var VXR_TRAIL_STRIP = "~`@#$%^&* -_\\.";
var VXR_MAX_WORDS = 32; // a query of more words searches the first ones
var VXR_FORM_WEIGHT = 0.6; // a hit of another form of a word, against the word itself
var VXR_PLACES = 30; // the best pages by their counts that are ordered again by where the words stand
var VXR_RERANK = 20; // the best of them that are ordered again by the words standing together
var VXR_NEAR_WORDS = 1000; // the words of a page's text looked through for the words standing together

function vxrSetting(value, fallback)
{
    return typeof value == "undefined" || value === null ? fallback : value;
}

// The configuration block as one object, with sound values where a block
// is missing or holds something out of range.
function vxrSettings()
{
    var s = {};
    s.yourSearch = vxrSetting(typeof StrYourSearch != "undefined" ? StrYourSearch : null, "Your search");
    s.newSearch = vxrSetting(typeof StrNewSearch != "undefined" ? StrNewSearch : null, "New Search");
    s.closeWindow = vxrSetting(typeof StrCloseWindow != "undefined" ? StrCloseWindow : null, "Close Window");
    s.find = vxrSetting(typeof StrFind != "undefined" ? StrFind : null, "Found");
    s.items = vxrSetting(typeof StrItems != "undefined" ? StrItems : null, "item(s)");
    s.resultPage = vxrSetting(typeof strResultPage != "undefined" ? strResultPage : null, "Result Page");
    s.previous = vxrSetting(typeof strPrevious != "undefined" ? strPrevious : null, "Previous");
    s.next = vxrSetting(typeof strNext != "undefined" ? strNext : null, "Next");
    s.matching = vxrSetting(typeof MatchingStrategy != "undefined" ? MatchingStrategy : null, 0);
    s.field = vxrSetting(typeof SearchStrategy != "undefined" ? SearchStrategy : null, 0);
    s.perPage = vxrSetting(typeof ItemsPerPage != "undefined" ? ItemsPerPage : null, 10);
    if (!(s.perPage >= 1))
        s.perPage = 10;
    if (s.perPage > 500)
        s.perPage = 500;
    s.caseSensitive = vxrSetting(typeof MatchCaseSensitive != "undefined" ? MatchCaseSensitive : null, 0) == 1;
    s.linkTarget = vxrSetting(typeof ResultLinkTarget != "undefined" ? ResultLinkTarget : null, "");
    s.windowType = vxrSetting(typeof OutPutWindowType != "undefined" ? OutPutWindowType : null, 0);
    s.newWindowProperty = vxrSetting(typeof OutPutNewWindowProperty != "undefined" ? OutPutNewWindowProperty : null, "");
    s.newWindowMode = vxrSetting(typeof OutPutNewWindowOpenMode != "undefined" ? OutPutNewWindowOpenMode : null, 0);
    s.formFrame = vxrSetting(typeof SearchFormFrame != "undefined" ? SearchFormFrame : null, "search");
    s.target = vxrSetting(typeof OutputTarget != "undefined" ? OutputTarget : null, "result");
    s.linkCase = vxrSetting(typeof ChangeLinkCaseProp != "undefined" ? ChangeLinkCaseProp : null, 0);
    s.numbered = vxrSetting(typeof NumberSearchResult != "undefined" ? NumberSearchResult : null, 1) == 1;
    s.maxChars = vxrSetting(typeof OutputMaxCharsPerResultText != "undefined" ? OutputMaxCharsPerResultText : null, 200);
    if (!(s.maxChars >= 1))
        s.maxChars = 200;
    s.showTitle = vxrSetting(typeof OutPutResultTitle != "undefined" ? OutPutResultTitle : null, 1) == 1;
    s.showText = vxrSetting(typeof OutPutResultText != "undefined" ? OutPutResultText : null, 1) == 1;
    s.showUrl = vxrSetting(typeof OutPutResultUrl != "undefined" ? OutPutResultUrl : null, 1) == 1;
    s.showInfo = vxrSetting(typeof OutPutResultInfo != "undefined" ? OutPutResultInfo : null, 1) == 1;
    s.showSize = vxrSetting(typeof OutputFileSize != "undefined" ? OutputFileSize : null, 1) == 1;
    s.showDate = vxrSetting(typeof OutputFileDate != "undefined" ? OutputFileDate : null, 1) == 1;
    s.lines = vxrSetting(typeof NoHorizLine != "undefined" ? NoHorizLine : null, 0) != 1;
    s.poweredBy = vxrSetting(typeof NoPoweredBy != "undefined" ? NoPoweredBy : null, 0) != 1;
    s.titleFont = vxrSetting(typeof arrResultTitleFont != "undefined" ? arrResultTitleFont : null, null);
    s.textFont = vxrSetting(typeof arrResultTextFont != "undefined" ? arrResultTextFont : null, null);
    s.urlFont = vxrSetting(typeof arrResultUrlFont != "undefined" ? arrResultUrlFont : null, null);
    s.infoFont = vxrSetting(typeof arrResultInfoFont != "undefined" ? arrResultInfoFont : null, null);
    s.hitTitleFont = vxrSetting(typeof arrHitTitleFont != "undefined" ? arrHitTitleFont : null, null);
    s.hitTextFont = vxrSetting(typeof arrHitTextFont != "undefined" ? arrHitTextFont : null, null);
    s.decorateBefore = vxrSetting(typeof DecorateBefore != "undefined" ? DecorateBefore : null, "");
    s.decorateAfter = vxrSetting(typeof DecorateAfter != "undefined" ? DecorateAfter : null, "");
    s.linkParameters = vxrSetting(typeof AddLinksParameters != "undefined" ? AddLinksParameters : null, "");
    s.excluded = vxrSetting(typeof ExcludedSearchWords != "undefined" ? ExcludedSearchWords : null, []);
    s.rootUrl = vxrSetting(typeof RootReplaceURL != "undefined" ? RootReplaceURL : null, "");
    s.website = vxrSetting(typeof VXRWebsite != "undefined" ? VXRWebsite : null, "");
    s.webSearch = vxrSetting(typeof InternetSearchURL != "undefined" ? InternetSearchURL : null, "");
    s.noSpace = vxrSetting(typeof bNoSpace != "undefined" ? bNoSpace : null, 0) == 1;
    s.wordForms = vxrSetting(typeof SearchWordForms != "undefined" ? SearchWordForms : null, 1) == 1;
    s.excludedList = "," + s.excluded.join(",") + ",";
    s.excludedSet = {};
    var entries = s.excludedList.split(",");
    for (var e = 0; e < entries.length; e++)
        s.excludedSet["w" + entries[e]] = true;
    return s;
}

// ---------------------------------------------------------------------------
// Words, split by the same rules as the indexer.

function vxrIsEastAsian(code)
{
    return (code >= 0x1100 && code <= 0x11FF) || (code >= 0x2E80 && code <= 0x2FDF)
        || (code >= 0x3040 && code <= 0x30FF) || (code >= 0x3130 && code <= 0x318F)
        || (code >= 0x31C0 && code <= 0x31FF) || (code >= 0x3400 && code <= 0x4DBF)
        || (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0xA960 && code <= 0xA97F)
        || (code >= 0xAC00 && code <= 0xD7FF) || (code >= 0xF900 && code <= 0xFAFF)
        || (code >= 0xFF66 && code <= 0xFF9F) || (code >= 0xFFA0 && code <= 0xFFDC);
}

// Whether a character stands alone and pairs with its neighbour: every
// double-byte character in an East Asian character set, the CJK, Kana and
// Hangul characters otherwise.
function vxrIsPairChar(code, noSpace)
{
    return noSpace ? code >= 0x80 : vxrIsEastAsian(code);
}

// Whether each ASCII character part words; the no-break space does too.
var VXR_IS_SEPARATOR = [];

function vxrIsSeparator(code)
{
    if (VXR_IS_SEPARATOR.length == 0) {
        for (var k = 0; k < 128; k++)
            VXR_IS_SEPARATOR[k] = VXR_SEPARATORS.indexOf(String.fromCharCode(k)) >= 0;
    }
    return code < 128 ? VXR_IS_SEPARATOR[code] : code == 0xA0;
}

// The words of a text as [start, end] positions, with the separators and
// the strip sets of the indexer; East Asian runs give every neighbouring
// pair and their last character alone. With stop, the spans up to the first
// one for which stop(start, end) is true.
function vxrWordSpans(text, noSpace, stop)
{
    var spans = [];
    var n = text.length;
    var start = -1;
    var i, code, s, e;
    for (i = 0; i <= n; i++) {
        code = i < n ? text.charCodeAt(i) : 32;
        var pair = code >= 0x80 && vxrIsPairChar(code, noSpace);
        if (pair || vxrIsSeparator(code)) {
            if (start >= 0) {
                s = start;
                e = i;
                while (s < e && VXR_LEAD_STRIP.indexOf(text.charAt(s)) >= 0)
                    s++;
                while (e > s && VXR_TRAIL_STRIP.indexOf(text.charAt(e - 1)) >= 0)
                    e--;
                if (e > s) {
                    spans[spans.length] = [s, e];
                    if (stop && stop(s, e))
                        return spans;
                }
                start = -1;
            }
            if (pair) {
                e = i + 1 < n && vxrIsPairChar(text.charCodeAt(i + 1), noSpace) ? i + 2 : i + 1;
                spans[spans.length] = [i, e];
                if (stop && stop(i, e))
                    return spans;
            }
        } else if (start < 0) {
            start = i;
        }
    }
    return spans;
}

function vxrWords(text, noSpace)
{
    var spans = vxrWordSpans(text, noSpace);
    var words = [];
    for (var i = 0; i < spans.length; i++)
        words[i] = text.substring(spans[i][0], spans[i][1]);
    return words;
}

// The characters vxrIsEastAsian knows, for a whole text at once.
var VXR_EAST_ASIAN = /[\u1100-\u11FF\u2E80-\u2FDF\u3040-\u30FF\u3130-\u318F\u31C0-\u31FF\u3400-\u4DBF\u4E00-\u9FFF\uA960-\uA97F\uAC00-\uD7FF\uF900-\uFAFF\uFF66-\uFF9F\uFFA0-\uFFDC]/;

function vxrHasEastAsian(text)
{
    return VXR_EAST_ASIAN.test(text);
}

// ---------------------------------------------------------------------------
// Character references and word forms.

// The references the indexer reads as the characters they stand for before
// it splits words: the markup characters, ASCII characters written by
// number, and as a space the no-break space and the named dashes, quotation
// marks and signs that stand between words.
var VXR_SPACE_CODES = ",160,169,171,174,183,187,8211,8212,8216,8217,8218,8220,8221,8222,8226,8230,8249,8250,8482,";
var VXR_SPACE_ENTITIES = ",nbsp,ndash,mdash,hellip,laquo,raquo,lsaquo,rsaquo,lsquo,rsquo,sbquo,ldquo,rdquo,bdquo,"
    + "middot,bull,copy,reg,trade,";

function vxrDecodeEntities(text)
{
    if (text.indexOf("&") < 0)
        return text;
    return text.replace(/&(#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6}|[A-Za-z]{2,6});/g, function (all, name) {
        var lower = name.toLowerCase();
        if (VXR_SPACE_ENTITIES.indexOf("," + lower + ",") >= 0)
            return " ";
        if (lower == "amp")
            return "&";
        if (lower == "lt")
            return "<";
        if (lower == "gt")
            return ">";
        if (lower == "quot")
            return "\"";
        if (lower == "apos")
            return "'";
        if (name.charAt(0) != "#")
            return all;
        var code = lower.charAt(1) == "x" ? parseInt(name.substring(2), 16) : parseInt(name.substring(1), 10);
        if (VXR_SPACE_CODES.indexOf("," + code + ",") >= 0)
            return " ";
        return code >= 32 && code < 127 ? String.fromCharCode(code) : all;
    });
}

function vxrIsConsonant(word, i)
{
    var c = word.charAt(i);
    if ("aeiou".indexOf(c) >= 0)
        return false;
    if (c == "y")
        return i == 0 || !vxrIsConsonant(word, i - 1);
    return true;
}

// How many vowel-consonant sequences the start of a word of this length has.
function vxrMeasure(word, length)
{
    var m = 0;
    var i = 0;
    while (i < length && vxrIsConsonant(word, i))
        i++;
    while (i < length) {
        while (i < length && !vxrIsConsonant(word, i))
            i++;
        if (i >= length)
            break;
        m++;
        while (i < length && vxrIsConsonant(word, i))
            i++;
    }
    return m;
}

function vxrHasVowel(word, length)
{
    for (var i = 0; i < length; i++) {
        if (!vxrIsConsonant(word, i))
            return true;
    }
    return false;
}

// consonant, vowel, consonant at the end, the last not w, x or y
function vxrEndsCvc(word)
{
    var n = word.length;
    return n >= 3 && vxrIsConsonant(word, n - 3) && !vxrIsConsonant(word, n - 2) && vxrIsConsonant(word, n - 1)
        && "wxy".indexOf(word.charAt(n - 1)) < 0;
}

function vxrEndsWith(word, end)
{
    return word.length >= end.length && word.substring(word.length - end.length) == end;
}

// The stem of an English word of lower-case letters: its plural, -ed and
// -ing endings, a final y and a final e taken off (the first step of the
// Porter stemmer and its final e). Other words are their own stem.
function vxrStem(word)
{
    if (word.length < 3 || !/^[a-z]+$/.test(word))
        return word;
    var w = word;
    if (vxrEndsWith(w, "sses") || vxrEndsWith(w, "ies"))
        w = w.substring(0, w.length - 2);
    else if (!vxrEndsWith(w, "ss") && vxrEndsWith(w, "s"))
        w = w.substring(0, w.length - 1);
    var cut = 0;
    if (vxrEndsWith(w, "eed")) {
        if (vxrMeasure(w, w.length - 3) > 0)
            w = w.substring(0, w.length - 1);
    } else if (vxrEndsWith(w, "ed") && vxrHasVowel(w, w.length - 2)) {
        cut = 2;
    } else if (vxrEndsWith(w, "ing") && vxrHasVowel(w, w.length - 3)) {
        cut = 3;
    }
    if (cut > 0) {
        w = w.substring(0, w.length - cut);
        var last = w.charAt(w.length - 1);
        if (vxrEndsWith(w, "at") || vxrEndsWith(w, "bl") || vxrEndsWith(w, "iz"))
            w += "e";
        else if (w.length >= 2 && last == w.charAt(w.length - 2) && vxrIsConsonant(w, w.length - 1)
            && "lsz".indexOf(last) < 0)
            w = w.substring(0, w.length - 1);
        else if (vxrMeasure(w, w.length) == 1 && vxrEndsCvc(w))
            w += "e";
    }
    if (vxrEndsWith(w, "y") && vxrHasVowel(w, w.length - 1))
        w = w.substring(0, w.length - 1) + "i";
    if (vxrEndsWith(w, "e")) {
        var m = vxrMeasure(w, w.length - 1);
        if (m > 1 || (m == 1 && !vxrEndsCvc(w.substring(0, w.length - 1))))
            w = w.substring(0, w.length - 1);
    }
    return w.length >= 3 ? w : word;
}

// The forms of a word that share its stem, the word itself first: the
// words a search for it also finds.
function vxrWordForms(word)
{
    var forms = [word];
    var stem = vxrStem(word);
    if (stem.length < 3 || !/^[a-z]+$/.test(word))
        return forms;
    var last = stem.charAt(stem.length - 1);
    var bare = stem.substring(0, stem.length - 1);
    var tries = [stem, stem + "s", stem + "es", stem + "d", stem + "ed", stem + "ing", stem + "e",
        stem + last + "ed", stem + last + "ing", bare + "y", bare + "ies", bare + "ied", bare + "ying"];
    var seen = {};
    seen["w" + word] = true;
    for (var i = 0; i < tries.length; i++) {
        var form = tries[i];
        if (seen["w" + form])
            continue;
        seen["w" + form] = true;
        if (vxrStem(form) == stem)
            forms[forms.length] = form;
    }
    return forms;
}

// The words of a query. words: what is searched (lower case unless the
// search is case-sensitive, each once); ignored: what the indexer never
// indexes (too short or excluded); phrase: every word in order, for the
// exact phrase.
function vxrParseQuery(query, s)
{
    var noSpace = s.noSpace;
    var all = vxrWords(vxrDecodeEntities(String(query)), noSpace);
    var result = { words: [], keys: [], ignored: [], phrase: [], forms: [], lookups: [], termOf: {} };
    var seen = {};
    var single = noSpace || vxrHasEastAsian(query);
    var withForms = s.wordForms && !s.caseSensitive && !single;
    for (var i = 0; i < all.length; i++) {
        var word = all[i];
        var key = word.toLowerCase();
        // A lone East Asian character that ends a run is only indexed at the
        // end of a run, so a query run is searched by its pairs alone.
        if (single && word.length == 1 && i > 0 && vxrIsPairChar(word.charCodeAt(0), noSpace)
            && all[i - 1].length == 2 && all[i - 1].charAt(1) == word)
            continue;
        result.phrase[result.phrase.length] = s.caseSensitive ? word : key;
        if (vxrIsIgnored(word, key, s)) {
            if (!seen["i" + key]) {
                seen["i" + key] = true;
                result.ignored[result.ignored.length] = word;
            }
            continue;
        }
        var id = s.caseSensitive ? word : key;
        if (seen["w" + id] || result.words.length >= VXR_MAX_WORDS)
            continue;
        seen["w" + id] = true;
        result.words[result.words.length] = id;
        result.keys[result.keys.length] = key;
        var forms = withForms ? vxrWordForms(key) : [key];
        var set = {};
        for (var f = 0; f < forms.length; f++) {
            if (!s.caseSensitive)
                set["w" + forms[f]] = true;
            if (!seen["k" + forms[f]]) {
                seen["k" + forms[f]] = true;
                result.lookups[result.lookups.length] = forms[f];
            }
        }
        set["w" + id] = true;
        for (var form in set) {
            if (typeof result.termOf[form] == "undefined")
                result.termOf[form] = result.words.length - 1;
        }
        result.forms[result.forms.length] = { list: forms, set: set };
    }
    return result;
}

// Words the indexer never indexes: too short or excluded.
function vxrIsIgnored(word, key, s)
{
    return (word.length < 2 && word.charCodeAt(0) < 0x80) || s.excludedSet["w" + key] === true;
}

// Whether a word of a text (lower case unless the search is case-sensitive)
// is the searched word i or one of its forms.
function vxrIsForm(q, i, word)
{
    return q.forms[i].set["w" + word] === true;
}

// ---------------------------------------------------------------------------
// The index.

var vxrPostingCache = {};

// The pages of one (lower-case) word: { FileID: weighted count }, found by
// binary search in the sorted word list.
function vxrPostings(key)
{
    var cached = vxrPostingCache["k" + key];
    if (cached)
        return cached;
    if (vxrIsSplit())
        return vxrSplitPostings(key);
    var list = typeof arrHitInfo != "undefined" ? arrHitInfo : [];
    var low = 0;
    var high = list.length - 1;
    var entry = null;
    while (low <= high) {
        var mid = (low + high) >> 1;
        var item = list[mid];
        var comma = item.indexOf(",");
        var word = comma < 0 ? item : item.substring(0, comma);
        if (word == key) {
            entry = item;
            break;
        }
        if (word < key)
            low = mid + 1;
        else
            high = mid - 1;
    }
    // Words of a single-byte character set may be ordered by bytes that
    // the browser decoded to other code points: look such a word up in full.
    if (entry === null && /[^\x00-\x7F]/.test(key)) {
        for (var j = 0; j < list.length; j++) {
            if (list[j].substring(0, key.length + 1) == key + ",") {
                entry = list[j];
                break;
            }
        }
    }
    var postings = { count: 0, pages: {} };
    if (entry !== null) {
        var parts = entry.split(",");
        for (var p = 1; p + 1 < parts.length; p += 2) {
            var id = parts[p];
            if (!postings.pages["f" + id])
                postings.count++;
            postings.pages["f" + id] = (postings.pages["f" + id] || 0) + parseInt(parts[p + 1], 10);
        }
    }
    vxrPostingCache["k" + key] = postings;
    return postings;
}

function vxrFiles()
{
    if (vxrIsSplit())
        return vxrSplitFiles();
    return typeof arrFiles != "undefined" ? arrFiles : [];
}

function vxrTotalFiles()
{
    return typeof VxrTotalFiles != "undefined" ? VxrTotalFiles : vxrFiles().length;
}

// The page record of a FileID: the records stand in FileID order.
function vxrFileById(id)
{
    if (vxrIsSplit())
        return vxrSplitRecord(id);
    var files = vxrFiles();
    var low = 0;
    var high = files.length - 1;
    while (low <= high) {
        var mid = (low + high) >> 1;
        var fileId = files[mid][0];
        if (fileId == id)
            return files[mid];
        if (fileId < id)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return null;
}

// The page's length in words, for the length part of the score: the
// build's figure where the record has one; otherwise a page whose text was
// left out of the web data is measured by its size.
function vxrPageLength(record)
{
    if (record.length > 8)
        return record[8] / 6 + 1;
    var text = record[6].length > 0 ? record[6].length : record[7] * 1024 / 4;
    return (text + 4 * (record[3].length + record[4].length + record[5].length)) / 6 + 1;
}

var vxrAveragePageLength = 0;

function vxrAverageLength()
{
    if (vxrAveragePageLength > 0)
        return vxrAveragePageLength;
    if (typeof VxrAverageLength != "undefined" && VxrAverageLength > 0)
        return VxrAverageLength;
    var files = vxrFiles();
    var total = 0;
    for (var i = 0; i < files.length; i++)
        total += vxrPageLength(files[i]);
    vxrAveragePageLength = files.length > 0 ? total / files.length : 1;
    return vxrAveragePageLength;
}

// ---------------------------------------------------------------------------
// Matching and ranking.

function vxrFieldText(record, field)
{
    if (field == 1)
        return record[3];
    if (field == 2)
        return record[4];
    if (field == 3)
        return record[5];
    if (field == 4)
        return record[1];
    return record[3] + "\n|\n" + record[4] + "\n|\n" + record[5] + "\n|\n" + record[6];
}

// Occurrences of each searched word in a text, counted by the rules of the
// search (case, East Asian pairs).
function vxrCountWords(text, s)
{
    var counts = {};
    var words = vxrWords(vxrDecodeEntities(text), s.noSpace);
    for (var i = 0; i < words.length; i++) {
        var w = s.caseSensitive ? words[i] : words[i].toLowerCase();
        counts["w" + w] = (counts["w" + w] || 0) + 1;
    }
    return counts;
}

// Whether the words of the phrase follow each other in one of the texts.
function vxrHasPhrase(texts, phrase, s)
{
    if (phrase.length == 0)
        return false;
    for (var t = 0; t < texts.length; t++) {
        var words = vxrWords(vxrDecodeEntities(texts[t]), s.noSpace);
        for (var i = 0; i + phrase.length <= words.length; i++) {
            var k = 0;
            while (k < phrase.length) {
                var w = s.caseSensitive ? words[i + k] : words[i + k].toLowerCase();
                if (w != phrase[k])
                    break;
                k++;
            }
            if (k == phrase.length)
                return true;
        }
    }
    return false;
}

function vxrScore(tf, df, total, length, average)
{
    var k1 = 1.2;
    var b = 0.75;
    return vxrIdf(df, total) * tf * (k1 + 1) / (tf + k1 * (1 - b + b * length / average));
}

function vxrIdf(df, total)
{
    return Math.log(1 + (total - df + 0.5) / (df + 0.5));
}

function vxrByScore(a, b)
{
    if (a.score != b.score)
        return b.score - a.score;
    return a.record[0] - b.record[0];
}

// The pages of searched word i: its own count, and the counts of its other
// forms at a lower weight.
function vxrTermPostings(q, i)
{
    var forms = q.forms[i].list;
    if (forms.length == 1)
        return vxrPostings(forms[0]);
    var merged = { count: 0, pages: {} };
    for (var f = 0; f < forms.length; f++) {
        var postings = vxrPostings(forms[f]);
        var weight = f == 0 ? 1 : VXR_FORM_WEIGHT;
        for (var key in postings.pages) {
            if (!merged.pages[key]) {
                merged.pages[key] = 0;
                merged.count++;
            }
            merged.pages[key] += postings.pages[key] * weight;
        }
    }
    return merged;
}

// Searches the whole text through the word list.
function vxrSearchIndex(q, s)
{
    var n = q.words.length;
    var postings = [];
    var i, key;
    for (i = 0; i < n; i++)
        postings[i] = vxrTermPostings(q, i);
    // Candidates: every page of any word, or of the rarest word when all
    // words must match.
    var candidates = [];
    var taken = {};
    var needAll = s.matching != 1;
    var from = 0;
    for (i = 1; i < n; i++) {
        if (postings[i].count < postings[from].count)
            from = i;
    }
    for (i = 0; i < n; i++) {
        if (needAll && i != from)
            continue;
        for (key in postings[i].pages) {
            if (!taken[key]) {
                taken[key] = true;
                candidates[candidates.length] = parseInt(key.substring(1), 10);
            }
        }
    }
    var total = vxrTotalFiles();
    var average = vxrAverageLength();
    var hits = [];
    for (var c = 0; c < candidates.length; c++) {
        var record = vxrFileById(candidates[c]);
        if (record === null)
            continue;
        var exact = null;
        var score = 0;
        var matched = 0;
        var length = vxrPageLength(record);
        for (i = 0; i < n; i++) {
            var tf = postings[i].pages["f" + record[0]] || 0;
            if (tf > 0 && s.caseSensitive && record[6].length > 0) {
                if (exact === null)
                    exact = vxrCountWords(vxrFieldText(record, 0) + "\n|\n" + vxrPageNameText(record), s);
                if (!exact["w" + q.words[i]])
                    tf = 0;
            }
            if (tf > 0) {
                matched++;
                score += vxrScore(tf, postings[i].count, total, length, average);
            }
        }
        if (matched == 0 || (needAll && matched < n))
            continue;
        if (s.matching == 2 && record[6].length > 0
            && !vxrHasPhrase([record[3], record[4], record[5], record[6]], q.phrase, s))
            continue;
        hits[hits.length] = { record: record, score: score };
    }
    q.idf = [];
    for (i = 0; i < n; i++)
        q.idf[i] = vxrIdf(postings[i].count, total);
    return hits;
}

// The file name as the indexer adds it to the title words.
function vxrPageNameText(record)
{
    var name = record[1].replace(/[\\\/]+$/, "");
    var slash = Math.max(name.lastIndexOf("/"), name.lastIndexOf("\\"));
    return slash >= 0 ? name.substring(slash + 1) : name;
}

// Searches one field of every page: title, keywords, description or file
// name.
function vxrSearchField(q, s)
{
    var files = vxrFiles();
    var n = q.words.length;
    var needAll = s.matching != 1;
    var found = [];
    var df = {};
    var totalLength = 0;
    var i, r;
    for (r = 0; r < files.length; r++) {
        var record = files[r];
        var text = vxrFieldText(record, s.field);
        var counts;
        var length;
        if (s.field == 4) {
            // File names are matched by parts, so "guide" finds install-guide.html.
            var name = s.caseSensitive ? text : text.toLowerCase();
            counts = {};
            for (i = 0; i < n; i++) {
                if (name.indexOf(q.words[i]) >= 0)
                    counts["w" + q.words[i]] = 1;
            }
            length = 1;
        } else {
            counts = vxrCountWords(text, s);
            length = vxrWords(text, s.noSpace).length + 1;
        }
        totalLength += length;
        var matched = 0;
        for (i = 0; i < n; i++) {
            if (counts["w" + q.words[i]]) {
                matched++;
                df["w" + q.words[i]] = (df["w" + q.words[i]] || 0) + 1;
            }
        }
        if (matched == 0 || (needAll && matched < n))
            continue;
        if (s.matching == 2) {
            if (s.field == 4) {
                var phrase = q.phrase.join(" ");
                if ((s.caseSensitive ? text : text.toLowerCase()).indexOf(phrase) < 0 && q.phrase.length > 1
                    && !vxrHasPhrase([text], q.phrase, s))
                    continue;
            } else if (!vxrHasPhrase([text], q.phrase, s)) {
                continue;
            }
        }
        found[found.length] = { record: record, counts: counts, length: length };
    }
    var average = files.length > 0 ? totalLength / files.length : 1;
    var hits = [];
    for (r = 0; r < found.length; r++) {
        var score = 0;
        for (i = 0; i < n; i++) {
            var tf = found[r].counts["w" + q.words[i]] || 0;
            if (tf > 0)
                score += vxrScore(tf, df["w" + q.words[i]], files.length, found[r].length, average);
        }
        hits[hits.length] = { record: found[r].record, score: score };
    }
    return hits;
}

// How much a searched word counts, times its rarity, where it stands: in
// the title, in the keywords or description, in the page's file name; and
// the query as a whole: the whole title, the whole file name, the words
// together in the title or the text.
var VXR_IN_TITLE = 1.5;
var VXR_IN_META = 0.5;
var VXR_IN_NAME = 0.7;
var VXR_WHOLE_TITLE = 3;
var VXR_TITLE_SHARE = 1;
var VXR_WHOLE_NAME = 2;
var VXR_TITLE_PHRASE = 0.5;
var VXR_TEXT_PHRASE = 1;
var VXR_TEXT_NEAR = 0.4;

var VXR_SPLIT_AT = /[ \t\n\x0B\f\r!()+={}\[\]|:;"'<,>?\/\u00A0]/;

// The words of a text that a search can match, in order, lower case unless
// the search is case-sensitive; a short text (limit 0) with its references
// decoded, a page's text as it stands, the first limit pieces of it.
function vxrMatchWords(text, s, limit)
{
    if (limit == 0)
        text = vxrDecodeEntities(text);
    var pieces;
    if (s.noSpace || vxrHasEastAsian(text))
        pieces = vxrWords(text, s.noSpace);
    else
        pieces = limit > 0 ? text.split(VXR_SPLIT_AT, limit) : text.split(VXR_SPLIT_AT);
    var words = [];
    for (var i = 0; i < pieces.length; i++) {
        var word = pieces[i];
        if (word == "")
            continue;
        if (VXR_LEAD_STRIP.indexOf(word.charAt(0)) >= 0)
            word = word.replace(/^[~`@^* \-_\\.]+/, "");
        if (VXR_TRAIL_STRIP.indexOf(word.charAt(word.length - 1)) >= 0)
            word = word.replace(/[~`@#$%^&* \-_\\.]+$/, "");
        if (word == "")
            continue;
        var key = word.toLowerCase();
        if (!vxrIsIgnored(word, key, s))
            words[words.length] = s.caseSensitive ? word : key;
    }
    return words;
}

// Whether a searched word or one of its forms may stand in a text: whether
// the text holds it at all.
function vxrMayHold(text, q, s)
{
    if (text == "")
        return false;
    if (text.indexOf("&") >= 0)
        return true;
    var subject = s.caseSensitive ? text : text.toLowerCase();
    for (var i = 0; i < q.words.length; i++) {
        if (subject.indexOf(q.words[i]) >= 0)
            return true;
        var forms = q.forms[i].list;
        for (var f = 1; f < forms.length; f++) {
            if (subject.indexOf(forms[f]) >= 0)
                return true;
        }
    }
    return false;
}

// Which searched word a word is (-1: none).
function vxrTermOf(q, word)
{
    var term = q.termOf["w" + word];
    return typeof term == "undefined" ? -1 : term;
}

// The parts of the file name without its extension, split at what is not a
// letter or digit.
function vxrNameParts(record, s)
{
    var name = vxrPageNameText(record).replace(/\.[A-Za-z0-9]{1,5}$/, "");
    if (!s.caseSensitive)
        name = name.toLowerCase();
    return { whole: name, parts: name.split(/[^A-Za-z0-9\u0080-\uFFFF]+/) };
}

// Whether the searched words stand in the words in the order of the query
// (phrase), or all within a few words of each other (near).
function vxrCloseness(words, q)
{
    var n = q.words.length;
    var last = [];
    var seen = 0;
    var best = -1;
    var i, k;
    for (i = 0; i < words.length; i++) {
        var t = vxrTermOf(q, words[i]);
        if (t < 0)
            continue;
        if (t == 0 && i + n <= words.length) {
            for (k = 1; k < n && vxrIsForm(q, k, words[i + k]); k++) {
            }
            if (k == n)
                return 2;
        }
        if (last[t] === undefined)
            seen++;
        last[t] = i;
        if (seen == n) {
            var first = i;
            for (k = 0; k < n; k++)
                first = Math.min(first, last[k]);
            if (best < 0 || i - first + 1 < best)
                best = i - first + 1;
        }
    }
    return best > 0 && best <= n + 2 ? 1 : 0;
}

// What a page gains by where the searched words stand in it.
function vxrPlaceBonus(record, q, s, sum)
{
    var n = q.words.length;
    var title = vxrMayHold(record[3], q, s) ? vxrMatchWords(record[3], s, 0) : [];
    var meta = vxrMayHold(record[4], q, s) || vxrMayHold(record[5], q, s)
        ? vxrMatchWords(record[4] + " | " + record[5], s, 0) : [];
    var name = vxrNameParts(record, s);
    var inTitle = []; // per searched word: 1 as typed, less for another form
    var bonus = 0;
    var titleHits = 0;
    var titleWeight = 0;
    var i, k;
    for (k = 0; k < title.length; k++) {
        var t = vxrTermOf(q, title[k]);
        if (t >= 0)
            inTitle[t] = Math.max(inTitle[t] || 0, title[k] == q.words[t] ? 1 : VXR_FORM_WEIGHT);
    }
    for (i = 0; i < n; i++) {
        var inMeta = false;
        var inName = 0;
        for (k = 0; k < meta.length && !inMeta; k++)
            inMeta = vxrIsForm(q, i, meta[k]);
        for (k = 0; k < name.parts.length && inName < 1; k++) {
            if (vxrIsForm(q, i, name.parts[k]))
                inName = name.parts[k] == q.words[i] ? 1 : VXR_FORM_WEIGHT;
        }
        if (inTitle[i]) {
            titleHits++;
            titleWeight += inTitle[i];
            bonus += VXR_IN_TITLE * inTitle[i] * q.idf[i];
        } else if (inMeta) {
            bonus += VXR_IN_META * q.idf[i];
        }
        if (inName > 0)
            bonus += VXR_IN_NAME * inName * q.idf[i];
    }
    if (titleHits == n) {
        var others = 0;
        for (k = 0; k < title.length; k++) {
            if (vxrTermOf(q, title[k]) < 0 && !/^[0-9][0-9.]*$/.test(title[k]))
                others++;
        }
        var titleBonus = others == 0 ? VXR_WHOLE_TITLE * sum : VXR_TITLE_SHARE * sum * n / (n + others);
        bonus += titleBonus * titleWeight / n;
    }
    // The file name, or a part of it, is the query: add_executable.html for
    // "add_executable", sql-createindex.html for "create index".
    var joined = [q.words.join(""), q.words.join("_"), q.words.join("-")];
    var whole = false;
    for (k = 0; k < joined.length; k++)
        whole = whole || name.whole == joined[k];
    for (k = 0; k < name.parts.length && n >= 2; k++)
        whole = whole || name.parts[k] == joined[0];
    if (whole)
        bonus += VXR_WHOLE_NAME * sum;
    if (n >= 2 && vxrCloseness(title, q) == 2)
        bonus += VXR_TITLE_PHRASE * sum;
    return bonus;
}

// What a page gains by the searched words standing together in its text.
function vxrTextBonus(record, q, s, sum)
{
    if (q.words.length < 2)
        return 0;
    var near = vxrCloseness(vxrMatchWords(record[6], s, VXR_NEAR_WORDS), q);
    return near == 2 ? VXR_TEXT_PHRASE * sum : near == 1 ? VXR_TEXT_NEAR * sum : 0;
}

// The pages ordered by their counts; the best of them ordered again by
// where the words stand in their titles, keywords, descriptions and names;
// and the best of those by the words standing together in their texts.
function vxrRerank(hits, q, s)
{
    var sum = 0;
    var h;
    for (var i = 0; i < q.words.length; i++)
        sum += q.idf[i];
    hits.sort(vxrByScore);
    var places = Math.min(hits.length, VXR_PLACES);
    for (h = 0; h < places; h++)
        hits[h].score += vxrPlaceBonus(hits[h].record, q, s, sum);
    hits = hits.slice(0, places).sort(vxrByScore).concat(hits.slice(places));
    var top = Math.min(hits.length, VXR_RERANK);
    for (h = 0; h < top; h++)
        hits[h].score += vxrTextBonus(hits[h].record, q, s, sum);
    return hits.slice(0, top).sort(vxrByScore).concat(hits.slice(top));
}

// The pages of a search in the order of their counts alone, which decides
// the pages ordered again.
function vxrByCounts(query, s)
{
    var q = vxrParseQuery(query, s);
    var hits = q.words.length > 0 ? vxrSearchIndex(q, s) : [];
    hits.sort(vxrByScore);
    return hits;
}

// The search itself: the parsed query and its pages, best first.
function vxrSearch(query, s)
{
    var q = vxrParseQuery(query, s);
    var hits = [];
    if (q.words.length > 0 && s.field >= 1 && s.field <= 4) {
        hits = vxrSearchField(q, s);
        hits.sort(vxrByScore);
    } else if (q.words.length > 0) {
        hits = vxrRerank(vxrSearchIndex(q, s), q, s);
    }
    return { query: q, hits: hits };
}

// ---------------------------------------------------------------------------
// Output.

// Indexed texts keep their entities (&amp; renders as &) but never bring
// markup of their own into the result page.
function vxrEscapeText(text)
{
    return text.replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

// For what the visitor typed and for addresses: everything escaped.
function vxrEscapeHtml(text)
{
    return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
        .replace(/"/g, "&quot;").replace(/'/g, "&#39;");
}

var VXR_FONT_SIZES = ["", "x-small", "small", "medium", "large", "x-large", "xx-large", "xxx-large"];

// The opening tag of a styled part: the style sheet class when one is set,
// else the font, size, shape, colour and underline of the font array.
function vxrFontOpen(font, tag, cssClass)
{
    var attributes = "";
    var classes = cssClass;
    if (font && font.length >= 7) {
        if (font[0] != "") {
            classes += " " + font[0];
        } else if (font[1] != 1) {
            var style = [];
            if (font[3] != "")
                style[style.length] = "font-family:" + font[3];
            var size = parseInt(font[2], 10);
            if (size >= 1 && size <= 7)
                style[style.length] = "font-size:" + VXR_FONT_SIZES[size];
            if (font[4] == 1 || font[4] == 3)
                style[style.length] = "font-style:italic";
            if (font[4] == 2 || font[4] == 3)
                style[style.length] = "font-weight:bold";
            if (font[5] != "")
                style[style.length] = "color:" + font[5];
            style[style.length] = "text-decoration:" + (font[6] == 1 ? "underline" : "none");
            attributes = ' style="' + vxrEscapeHtml(style.join(";")) + '"';
        }
    }
    return "<" + tag + ' class="' + vxrEscapeHtml(classes) + '"' + attributes + ">";
}

// A text with the searched words marked, escaped for the page.
function vxrHighlight(text, q, s, font)
{
    var marks = [];
    var spans = vxrWordSpans(text, s.noSpace);
    var wanted = {};
    var i, k;
    for (i = 0; i < q.words.length; i++) {
        wanted["w" + q.words[i]] = true;
        for (var f = 0; f < q.forms[i].list.length; f++)
            wanted["w" + q.forms[i].list[f]] = true;
    }
    for (i = 0; i < spans.length; i++) {
        var word = text.substring(spans[i][0], spans[i][1]);
        if (wanted["w" + (s.caseSensitive ? word : word.toLowerCase())]) {
            for (k = spans[i][0]; k < spans[i][1]; k++)
                marks[k] = true;
        }
    }
    var out = "";
    var open = vxrFontOpen(font, "mark", "vxr-hit");
    i = 0;
    while (i < text.length) {
        var j = i;
        var marked = marks[i] === true;
        while (j < text.length && (marks[j] === true) == marked)
            j++;
        var piece = vxrEscapeText(text.substring(i, j));
        out += marked ? open + piece + "</mark>" : piece;
        i = j;
    }
    return out;
}

// Moves a cut out of an entity such as &amp; so that it never shows half.
function vxrEntityStart(text, position)
{
    var amp = text.lastIndexOf("&", position - 1);
    if (amp >= 0 && position - amp <= 8) {
        var semicolon = text.indexOf(";", amp);
        if (semicolon >= position && semicolon - amp <= 9)
            return semicolon + 1;
    }
    return position;
}

// At most maxChars characters of the text around its first hit.
function vxrExcerpt(record, q, s)
{
    var text = record[6].length > 0 ? record[6] : record[5];
    var max = s.maxChars;
    if (text.length <= max)
        return { text: text, before: false, after: false };
    var first = -1;
    var wanted = {};
    var i;
    for (i = 0; i < q.words.length; i++) {
        wanted["w" + q.words[i]] = true;
        for (var f = 0; f < q.forms[i].list.length; f++)
            wanted["w" + q.forms[i].list[f]] = true;
    }
    vxrWordSpans(text, s.noSpace, function (from, to) {
        var word = text.substring(from, to);
        if (wanted["w" + (s.caseSensitive ? word : word.toLowerCase())])
            first = from;
        return first >= 0;
    });
    var start = first < 0 ? 0 : Math.max(0, first - Math.floor(max / 3));
    if (start + max > text.length)
        start = Math.max(0, text.length - max);
    if (start > 0) {
        var blank = text.indexOf(" ", start);
        if (blank >= 0 && blank < first && blank - start < 20)
            start = blank + 1;
        start = vxrEntityStart(text, start);
    }
    var end = Math.min(text.length, start + max);
    if (end < text.length) {
        var lastBlank = text.lastIndexOf(" ", end);
        if (lastBlank > start + max / 2 && lastBlank > first)
            end = lastBlank;
        var amp = text.lastIndexOf("&", end - 1);
        if (amp >= start && text.indexOf(";", amp) >= end && end - amp < 9)
            end = amp;
    }
    return { text: text.substring(start, end), before: start > 0, after: end < text.length };
}

// The address a result links to: the replaced root, the letter case and
// the added parameters.
function vxrLinkUrl(record, s)
{
    var url = record[1];
    if (s.rootUrl != "") {
        var scheme = url.indexOf("://");
        if (scheme > 0) {
            var slash = url.indexOf("/", scheme + 3);
            url = slash < 0 ? "" : url.substring(slash + 1);
        } else {
            url = url.replace(/^[\\\/]+/, "");
        }
        url = s.rootUrl + url;
    }
    if (s.linkCase == 1)
        url = url.toLowerCase();
    else if (s.linkCase == 2)
        url = url.toUpperCase();
    var parameters = s.linkParameters.replace(/^[?&]+/, "");
    if (parameters != "") {
        var hash = url.indexOf("#");
        var fragment = hash >= 0 ? url.substring(hash) : "";
        var base = hash >= 0 ? url.substring(0, hash) : url;
        url = base + (base.indexOf("?") >= 0 ? "&" : "?") + parameters + fragment;
    }
    return url;
}

// Results link only to web, file and relative addresses: an address of any
// other scheme (javascript:, data:, ...) is shown as text and never followed.
// Browsers drop tabs and line breaks and leading controls and blanks first.
function vxrIsSafeLink(url)
{
    var bare = String(url).replace(/[\t\n\r]/g, "").replace(/^[\u0000-\u0020]+/, "");
    var scheme = /^([A-Za-z][A-Za-z0-9+.\-]*):/.exec(bare);
    return !scheme || /^(https?|file)$/i.test(scheme[1]);
}

function vxrResultItem(hit, number, q, s)
{
    var record = hit.record;
    var url = vxrLinkUrl(record, s);
    var target = s.linkTarget != "" ? ' target="' + vxrEscapeHtml(s.linkTarget) + '"' : "";
    var safe = vxrIsSafeLink(url);
    var link = safe ? '<a href="' + vxrEscapeHtml(url) + '"' + target : "<span";
    var linkEnd = safe ? "</a>" : "</span>";
    var title = record[3];
    if (title.replace(/\s+/g, "") == "")
        title = record[1];
    var out = '<li class="vxr-item">';
    if (s.showTitle || (!s.showUrl && !s.showText && !s.showInfo)) {
        out += '<h2 class="vxr-heading">';
        if (s.numbered)
            out += '<span class="vxr-number">' + number + '.</span> ';
        out += link + ' class="vxr-link">' + vxrFontOpen(s.titleFont, "span", "vxr-title")
            + vxrHighlight(title, q, s, s.hitTitleFont) + "</span>" + linkEnd + "</h2>";
    } else if (s.numbered) {
        out += '<span class="vxr-number">' + number + ".</span> ";
    }
    if (s.showText) {
        var excerpt = vxrExcerpt(record, q, s);
        if (excerpt.text != "") {
            out += vxrFontOpen(s.textFont, "p", "vxr-text") + (excerpt.before ? "&hellip; " : "")
                + vxrHighlight(excerpt.text, q, s, s.hitTextFont) + (excerpt.after ? " &hellip;" : "") + "</p>";
        }
    }
    if (s.showUrl) {
        var shown = vxrEscapeHtml(url);
        out += vxrFontOpen(s.urlFont, "p", "vxr-url")
            + (s.showTitle ? shown : link + ' class="vxr-link">' + shown + linkEnd) + "</p>";
    }
    if (s.showInfo) {
        var info = [];
        if (s.showSize)
            info[info.length] = record[7] + " KB";
        if (s.showDate && record[2] != "")
            info[info.length] = vxrEscapeText(record[2]);
        if (info.length > 0)
            out += vxrFontOpen(s.infoFont, "p", "vxr-info") + info.join(" &middot; ") + "</p>";
    }
    if (s.lines)
        out += '<hr class="vxr-line">';
    return out + "</li>";
}

// The address of a result page for the page links.
function vxrPageUrl(base, query, page, extra)
{
    return base + "?q=" + encodeURIComponent(query) + (page > 1 ? "&p=" + page : "") + extra;
}

// A text for the query part of an address; a half of a surrogate pair,
// which UTF-8 cannot carry, is percent-encoded as escape() does it.
function vxrEncode(text)
{
    try {
        return encodeURIComponent(text);
    } catch (e) {
        return escape(text);
    }
}

// A search that found nothing offers the same words to the web search
// of the configuration block, when there is one.
function vxrWebSearch(query, s)
{
    var words = String(query).replace(/^\s+|\s+$/g, "").replace(/\s+/g, " ");
    if (s.webSearch == "" || words == "")
        return "";
    var target = s.linkTarget != "" ? s.linkTarget : "_top";
    return '<p class="vxr-web"><a class="vxr-web-link" href="' + vxrEscapeHtml(s.webSearch + vxrEncode(words))
        + '" target="' + vxrEscapeHtml(target) + '" rel="noopener">Search the web for <strong>'
        + vxrEscapeHtml(words) + "</strong></a></p>";
}

// The complete result: summary, the page of results, page links and the
// closing lines. options: base (address of the result page), extra
// (parameters kept in page links), closeWindow, newSearch (HTML of the
// "New Search" link or "").
function vxrRenderResults(query, page, s, options)
{
    var found = vxrSearch(query, s);
    var q = found.query;
    var hits = found.hits;
    var pages = Math.max(1, Math.ceil(hits.length / s.perPage));
    if (!(page >= 1))
        page = 1;
    if (page > pages)
        page = pages;
    var out = s.decorateBefore;
    var typed = [];
    var i;
    var ignored = {};
    for (i = 0; i < q.ignored.length; i++)
        ignored["w" + q.ignored[i]] = true;
    var shownWords = vxrWords(query, s.noSpace);
    for (i = 0; i < shownWords.length; i++) {
        var word = vxrEscapeHtml(shownWords[i]);
        typed[typed.length] = ignored["w" + shownWords[i]]
            ? '<del class="vxr-ignored" title="' + word + '">' + word + "</del>" : word;
    }
    out += '<p class="vxr-summary"><span class="vxr-yoursearch">' + vxrEscapeHtml(s.yourSearch) + ":</span> <strong>"
        + typed.join(" ") + '</strong> <span class="vxr-count">' + vxrEscapeHtml(s.find) + " " + hits.length
        + " " + vxrEscapeHtml(s.items) + "</span></p>";
    if (hits.length > 0) {
        var first = (page - 1) * s.perPage;
        var last = Math.min(hits.length, first + s.perPage);
        out += '<ol class="vxr-list" start="' + (first + 1) + '">';
        for (i = first; i < last; i++)
            out += vxrResultItem(hits[i], i + 1, q, s);
        out += "</ol>";
    } else {
        out += vxrWebSearch(query, s);
    }
    if (pages > 1) {
        out += '<nav class="vxr-pages" aria-label="' + vxrEscapeHtml(s.resultPage) + '"><span class="vxr-pages-label">'
            + vxrEscapeHtml(s.resultPage) + ":</span> ";
        if (page > 1)
            out += '<a class="vxr-previous" rel="prev" data-vxr-page="' + (page - 1) + '" href="'
                + vxrEscapeHtml(vxrPageUrl(options.base, query, page - 1, options.extra)) + '">'
                + vxrEscapeHtml(s.previous) + "</a> ";
        var from = Math.max(1, page - 5);
        var to = Math.min(pages, from + 9);
        from = Math.max(1, to - 9);
        for (i = from; i <= to; i++) {
            if (i == page)
                out += '<span class="vxr-current" aria-current="page">' + i + "</span> ";
            else
                out += '<a data-vxr-page="' + i + '" href="' + vxrEscapeHtml(vxrPageUrl(options.base, query, i, options.extra))
                    + '">' + i + "</a> ";
        }
        if (page < pages)
            out += '<a class="vxr-next" rel="next" data-vxr-page="' + (page + 1) + '" href="'
                + vxrEscapeHtml(vxrPageUrl(options.base, query, page + 1, options.extra)) + '">'
                + vxrEscapeHtml(s.next) + "</a>";
        out += "</nav>";
    }
    out += s.decorateAfter;
    var actions = [];
    if (options.newSearch != "")
        actions[actions.length] = options.newSearch;
    if (options.closeWindow == "hidden")
        actions[actions.length] = '<a href="#" class="vxr-close" hidden onclick="window.close();return false;">'
            + vxrEscapeHtml(s.closeWindow) + "</a>";
    else if (options.closeWindow)
        actions[actions.length] = '<a href="#" class="vxr-close" data-vxr-close="1">' + vxrEscapeHtml(s.closeWindow) + "</a>";
    if (actions.length > 0)
        out += '<p class="vxr-actions">' + actions.join(" ") + "</p>";
    if (s.poweredBy)
        out += '<p class="vxr-powered">Powered by <a href="' + vxrEscapeHtml(s.website) + '">Vexora</a></p>';
    return { html: out, count: hits.length, page: page, pages: pages };
}

// ---------------------------------------------------------------------------
// Host: classic ASP (server-side JScript). The VBScript part calls
// VxrServerPage where the results belong and writes what it returns.

function VxrServerPage(query, page, scriptName, webSearchUrl)
{
    query = String(query);
    if (query == "" || query == "undefined")
        return "";
    var s = vxrSettings();
    // InternetSearchURL belongs to the VBScript part, which hands it over.
    if (typeof webSearchUrl != "undefined" && webSearchUrl !== null)
        s.webSearch = String(webSearchUrl);
    var result = vxrRenderResults(query, parseInt(String(page), 10), s, {
        base: String(scriptName),
        extra: "",
        closeWindow: "hidden",
        newSearch: '<a href="' + vxrEscapeHtml(String(scriptName)) + '" class="vxr-new">' + vxrEscapeHtml(s.newSearch) + "</a>"
    });
    // A window of its own (opened by the form's target) can be closed; a
    // results frame hides the search box of the page it repeats.
    var frameScript = "<script>(function(){var d=document;if(window.top!==window.self&&(window.name=='" + vxrScriptText(s.target)
        + "'||window.name=='" + vxrScriptText(s.formFrame) + "'))d.documentElement.className+=' vxr-framed';"
        + "if(window.top===window.self&&(window.opener||(history.length==1&&d.referrer))){"
        + "var c=d.querySelectorAll('.vxr-close');for(var i=0;i<c.length;i++)c[i].hidden=false;}})();</script>";
    return '<div class="vxr-results" id="vxrResults" role="region" aria-label="' + vxrEscapeHtml(s.yourSearch) + '">'
        + result.html + "</div>" + frameScript;
}

// A text inside a single-quoted string of an inline script.
function vxrScriptText(text)
{
    return String(text).replace(/[^A-Za-z0-9 _.\-]/g, function (c) {
        var hex = c.charCodeAt(0).toString(16);
        return "\\u" + "0000".substring(hex.length) + hex;
    });
}

// Whether the search reads one field of every page instead of the word list.
function VxrSearchesField()
{
    var s = vxrSettings();
    return s.field >= 1 && s.field <= 4;
}

// A database host (ASP reading the Access file) fills the word list and
// the page list with the rows of the searched words only.
function VxrDbReset(totalFiles)
{
    arrHitInfo = [];
    arrFiles = [];
    VxrTotalFiles = parseInt(String(totalFiles), 10);
    vxrPostingCache = {};
    vxrAveragePageLength = 0;
}

function VxrDbAddHit(word, fileId, count)
{
    var last = arrHitInfo.length - 1;
    word = String(word);
    if (last >= 0 && arrHitInfo[last].substring(0, word.length + 1) == word + ",")
        arrHitInfo[last] += "," + fileId + "," + count;
    else
        arrHitInfo[arrHitInfo.length] = word + "," + fileId + "," + count;
}

// The ids of the pages the words name, comma-separated.
function VxrDbFileIds()
{
    var ids = [];
    var seen = {};
    for (var i = 0; i < arrHitInfo.length; i++) {
        var parts = arrHitInfo[i].split(",");
        for (var p = 1; p < parts.length; p += 2) {
            if (!seen["f" + parts[p]]) {
                seen["f" + parts[p]] = true;
                ids[ids.length] = parts[p];
            }
        }
    }
    return ids.join(",");
}

function VxrDbAddFile(fileId, name, date, title, keywords, description, text, size)
{
    var plain = function (value) {
        return String(value === null || typeof value == "undefined" ? "" : value);
    };
    arrFiles[arrFiles.length] = [parseInt(String(fileId), 10), plain(name), String(date), plain(title),
        plain(keywords), plain(description), plain(text), parseInt(String(size), 10) || 0];
}

function vxrByWord(a, b)
{
    var x = a.substring(0, a.indexOf(","));
    var y = b.substring(0, b.indexOf(","));
    return x < y ? -1 : (x > y ? 1 : 0);
}

function vxrById(a, b)
{
    return a[0] - b[0];
}

function VxrDbFinish()
{
    arrHitInfo.sort(vxrByWord);
    arrFiles.sort(vxrById);
}

// The search words of a query, one per line, for a database host that
// loads only the rows it needs.
function VxrQueryKeys(query)
{
    return vxrParseQuery(String(query), vxrSettings()).lookups.join("\n");
}

// ---------------------------------------------------------------------------
// The split data. webdata.js holds VxrSplit (the number of word files, the
// number of files without texts and the FileID each file of pages starts
// with) and the figures of the whole site; the files "webdata-wN.js" (the
// words whose hash is N, as "word,FileID,Count,Length,..."), "webdata-pN.js"
// (page records) and "webdata-tN.js" (every record without its text, in
// larger files) call VxrShard and VxrChunk when they have loaded.

var vxrSplitWords = {};   // "k" + word: its entry
var vxrSplitShards = {};  // "s" + number: loaded
var vxrSplitChunks = {};  // "p" or "t" + number: loaded
var vxrSplitLengths = {}; // "f" + FileID: the page's length figure
var vxrSplitRecords = {}; // "f" + FileID: the page's record
var vxrSplitList = null;  // the loaded records in FileID order, made when asked

function vxrIsSplit()
{
    return typeof VxrSplit != "undefined" && VxrSplit !== null;
}

// The word file of a key: a hash of the UTF-8 bytes of its stem, the sum the
// build makes, so that every form of a word stands in one file.
function vxrShardOf(key)
{
    var bytes;
    try {
        bytes = unescape(encodeURIComponent(vxrStem(key)));
    } catch (e) {
        return -1; // half a surrogate pair: no word of the index
    }
    var hash = 0;
    for (var i = 0; i < bytes.length; i++)
        hash = (hash * 31 + bytes.charCodeAt(i)) % 1000003;
    return hash % VxrSplit.shards;
}

// The file of pages that holds a FileID: the last one starting at or before it.
function vxrChunkOf(id)
{
    var starts = VxrSplit.starts;
    var low = 0;
    var high = starts.length - 1;
    while (low < high) {
        var mid = (low + high + 1) >> 1;
        if (starts[mid] <= id)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

function VxrShard(number, entries)
{
    vxrSplitShards["s" + number] = true;
    for (var i = 0; i < entries.length; i++) {
        var entry = String(entries[i]);
        vxrSplitWords["k" + entry.substring(0, entry.indexOf(","))] = entry;
    }
}

function VxrChunk(number, full, records)
{
    vxrSplitChunks[(full ? "p" : "t") + number] = true;
    for (var i = 0; i < records.length; i++) {
        var key = "f" + records[i][0];
        // A record with its text is never replaced by one without.
        if (full || !vxrSplitRecords[key])
            vxrSplitRecords[key] = records[i];
        vxrSplitLengths[key] = records[i][8];
    }
    vxrSplitList = null;
}

function vxrSplitPostings(key)
{
    var entry = vxrSplitWords["k" + key];
    var postings = { count: 0, pages: {} };
    if (entry) {
        var parts = entry.split(",");
        for (var p = 1; p + 2 < parts.length; p += 3) {
            var id = parts[p];
            if (!postings.pages["f" + id])
                postings.count++;
            postings.pages["f" + id] = (postings.pages["f" + id] || 0) + parseInt(parts[p + 1], 10);
            vxrSplitLengths["f" + id] = parseInt(parts[p + 2], 10);
        }
    }
    vxrPostingCache["k" + key] = postings;
    return postings;
}

// The record of a FileID; a page whose record is not loaded yet stands for
// itself with its length alone, which is all ranking needs of it.
function vxrSplitRecord(id)
{
    var record = vxrSplitRecords["f" + id];
    if (record)
        return record;
    var length = vxrSplitLengths["f" + id];
    return typeof length == "undefined" ? null : [parseInt(id, 10), "", "", "", "", "", "", 0, length];
}

function vxrSplitFiles()
{
    if (vxrSplitList === null) {
        vxrSplitList = [];
        for (var key in vxrSplitRecords) {
            if (vxrSplitRecords.hasOwnProperty(key))
                vxrSplitList[vxrSplitList.length] = vxrSplitRecords[key];
        }
        vxrSplitList.sort(vxrById);
    }
    return vxrSplitList;
}

// The folder of webdata.js, where the other files are.
function vxrSplitBase()
{
    var scripts = document.getElementsByTagName("script");
    for (var i = 0; i < scripts.length; i++) {
        var found = /^(.*[\/\\])?webdata\.js(?:[?#].*)?$/.exec(scripts[i].src || "");
        if (found)
            return found[1] || "";
    }
    return "";
}

// Loads the named files ("w3", "p12") by script elements, which work from
// disk as over HTTP; done(ok) follows when all have loaded or failed.
function vxrSplitLoad(names, done)
{
    var left = names.length;
    var ok = true;
    if (left == 0) {
        done(true);
        return;
    }
    var base = vxrSplitBase();
    var parent = document.getElementsByTagName("head")[0] || document.documentElement;
    var ended = function (event) {
        if (event && event.type == "error")
            ok = false;
        left--;
        if (left == 0)
            done(ok);
    };
    for (var i = 0; i < names.length; i++) {
        var script = document.createElement("script");
        script.onload = ended;
        script.onerror = ended;
        script.src = base + "webdata-" + names[i] + ".js";
        parent.appendChild(script);
    }
}

// Loads what a search of the query needs for the given result page: the
// files of its words (or, for a search of one field, every record without its
// text), then the records of the pages shown. Ranking needs only the lengths
// the word files carry and the records of the best pages, whose titles and
// texts order them again, unless the case or the phrase must be checked in
// the texts: then the records of every page found are loaded.
function vxrSplitPrepare(query, page, s, done)
{
    var q = vxrParseQuery(query, s);
    var field = s.field >= 1 && s.field <= 4;
    var names = [];
    var seen = {};
    var i;
    if (field) {
        for (i = 0; i < VxrSplit.textless; i++) {
            if (!vxrSplitChunks["t" + i])
                names[names.length] = "t" + i;
        }
    } else {
        for (i = 0; i < q.lookups.length; i++) {
            var shard = vxrShardOf(q.lookups[i]);
            if (shard >= 0 && !vxrSplitShards["s" + shard] && !seen["w" + shard]) {
                seen["w" + shard] = true;
                names[names.length] = "w" + shard;
            }
        }
    }
    vxrSplitLoad(names, function (ok) {
        if (!ok) {
            done(false);
            return;
        }
        var hits = field ? vxrSearch(query, s).hits : vxrByCounts(query, s);
        var from = 0;
        var to = hits.length;
        if (field || !(s.caseSensitive || s.matching == 2)) {
            var pages = Math.max(1, Math.ceil(hits.length / s.perPage));
            var shown = page >= 1 ? Math.min(page, pages) : 1;
            from = (shown - 1) * s.perPage;
            to = Math.min(hits.length, from + s.perPage);
        }
        var chunks = [];
        // The pages shown, and the best pages by their counts, which are
        // ordered again by their titles and texts.
        var best = field ? 0 : Math.min(hits.length, VXR_PLACES);
        for (var h = 0; h < Math.max(best, to); h++) {
            if (h >= best && h < from)
                h = from;
            var chunk = vxrChunkOf(hits[h].record[0]);
            if (!vxrSplitChunks["p" + chunk] && !seen["p" + chunk]) {
                seen["p" + chunk] = true;
                chunks[chunks.length] = "p" + chunk;
            }
        }
        vxrSplitLoad(chunks, done);
    });
}

// ---------------------------------------------------------------------------
// Host: the browser.

// A parameter of an address or of its query part.
function vxrParameter(search, name)
{
    var start = search.indexOf("?");
    var parts = search.substring(start + 1).replace(/#.*$/, "").split("&");
    for (var i = 0; i < parts.length; i++) {
        var equals = parts[i].indexOf("=");
        var key = equals < 0 ? parts[i] : parts[i].substring(0, equals);
        if (key == name) {
            var value = equals < 0 ? "" : parts[i].substring(equals + 1).replace(/\+/g, " ");
            try {
                return decodeURIComponent(value);
            } catch (e) {
                return unescape(value);
            }
        }
    }
    return "";
}

function vxrListen(element, event, handler)
{
    if (element.addEventListener)
        element.addEventListener(event, handler, false);
    else if (element.attachEvent)
        element.attachEvent("on" + event, handler);
}

function vxrStop(event)
{
    if (event.preventDefault)
        event.preventDefault();
    else
        event.returnValue = false;
}

function vxrQueryField(form)
{
    if (!form)
        return null;
    if (form.q)
        return form.q;
    for (var i = 0; i < form.elements.length; i++) {
        var type = (form.elements[i].type || "").toLowerCase();
        if (type == "text" || type == "search")
            return form.elements[i];
    }
    return null;
}

var vxrPage = { form: null, field: null, box: null, status: null, settings: null, baseTitle: "", serial: 0 };

// The address of the page the form is on, without its query.
function vxrHere()
{
    return window.location.href.replace(/[?#].*$/, "");
}

// The result page of frames and iframes, beside the search page.
function vxrResultPageUrl(form)
{
    var action = form.getAttribute("action") || "";
    var slash = action.lastIndexOf("/");
    return (slash >= 0 ? action.substring(0, slash + 1) : "") + "result.html";
}

// Shows the results, then calls shown when given; with split data, once the
// files the search needs have loaded, and only those of the latest search.
function vxrShow(query, page, announce, shown)
{
    var serial = ++vxrPage.serial;
    if (!vxrIsSplit()) {
        vxrShowNow(query, page, announce);
        if (shown)
            shown();
        return;
    }
    vxrSplitPrepare(query, page, vxrPage.settings, function (ok) {
        if (serial != vxrPage.serial)
            return;
        if (ok) {
            vxrShowNow(query, page, announce);
            if (shown)
                shown();
            return;
        }
        vxrPage.box.innerHTML = '<p class="vxr-error" role="alert">The search index cannot be loaded.</p>';
        vxrPage.status.innerHTML = "";
    });
}

function vxrShowNow(query, page, announce)
{
    var s = vxrPage.settings;
    var newWindow = vxrParameter(window.location.search, "w") == "1";
    var inFrame = vxrPage.form === null;
    var result = vxrRenderResults(query, page, s, {
        base: vxrHere(),
        extra: newWindow ? "&w=1" : "",
        closeWindow: newWindow || (s.windowType == 1 && window.opener && !inFrame),
        newSearch: '<a href="#" class="vxr-new" data-vxr-new="1">' + vxrEscapeHtml(s.newSearch) + "</a>"
    });
    vxrPage.box.innerHTML = result.html;
    vxrPage.status.innerHTML = announce ? vxrEscapeHtml(s.find + " " + result.count + " " + s.items) : "";
    if (vxrPage.field && vxrPage.field.value != query)
        vxrPage.field.value = query;
    document.title = query + " - " + vxrPage.baseTitle;
}

function vxrRemember(query, page)
{
    var url = vxrPageUrl(vxrHere(), query, page, vxrParameter(window.location.search, "w") == "1" ? "&w=1" : "");
    try {
        if (window.history && window.history.pushState)
            window.history.pushState({ q: query, p: page }, "", url);
    } catch (e) {
        // Pages opened from disk may not change their address; the results stand all the same.
    }
}

function vxrOnSubmit(event)
{
    event = event || window.event;
    var s = vxrPage.settings;
    var form = vxrPage.form;
    var query = vxrPage.field ? vxrPage.field.value : "";
    var newWindow = vxrParameter(window.location.search, "w") == "1";
    if (query.replace(/\s+/g, "") == "") {
        vxrStop(event);
        return false;
    }
    if (!newWindow && (s.windowType == 2 || s.windowType == 3)) {
        // The result page in the other frame does the search.
        form.setAttribute("action", vxrResultPageUrl(form));
        form.setAttribute("target", s.target);
        return true;
    }
    vxrStop(event);
    if (!newWindow && s.windowType == 1) {
        var name = s.newWindowMode == 1 ? "vxrResults" : "_blank";
        var opened = null;
        try {
            opened = window.open(vxrPageUrl(vxrHere(), query, 1, "&w=1"), name, s.newWindowProperty);
        } catch (e) {
            opened = null;
        }
        if (opened) {
            try {
                opened.focus();
            } catch (e2) {
                // A window of another origin keeps its own focus.
            }
            return false;
        }
    }
    vxrShow(query, 1, true);
    vxrRemember(query, 1);
    return false;
}

function vxrOnClick(event)
{
    event = event || window.event;
    var element = event.target || event.srcElement;
    while (element && element != vxrPage.box && !(element.getAttribute && (element.getAttribute("data-vxr-page")
        || element.getAttribute("data-vxr-new") || element.getAttribute("data-vxr-close"))))
        element = element.parentNode;
    if (!element || element == vxrPage.box)
        return;
    if (element.getAttribute("data-vxr-close")) {
        vxrStop(event);
        window.close();
        return;
    }
    if (element.getAttribute("data-vxr-new")) {
        vxrStop(event);
        vxrNewSearch();
        return;
    }
    var page = parseInt(element.getAttribute("data-vxr-page"), 10);
    var query = vxrParameter(element.getAttribute("href"), "q");
    if (!query && vxrPage.field)
        query = vxrPage.field.value;
    vxrStop(event);
    vxrShow(query, page, false, function () {
        var heading = vxrPage.box.getElementsByTagName("p")[0];
        if (heading) {
            heading.setAttribute("tabindex", "-1");
            heading.focus();
        }
        if (vxrPage.box.scrollIntoView)
            vxrPage.box.scrollIntoView(true);
    });
    vxrRemember(query, page);
}

// "New Search": back to the search field. A result frame asks the page
// that holds the form by a message, which also reaches pages of another
// origin (frames opened from disk).
function vxrNewSearch()
{
    vxrPage.serial++; // a search still loading its data is shown no more
    var field = vxrPage.field;
    if (field) {
        field.value = "";
        field.focus();
        vxrPage.box.innerHTML = "";
        vxrPage.status.innerHTML = "";
        return;
    }
    var targets = [];
    try {
        if (window.parent && window.parent != window) {
            targets[targets.length] = window.parent;
            if (window.parent.frames[vxrPage.settings.formFrame])
                targets[targets.length] = window.parent.frames[vxrPage.settings.formFrame];
        }
    } catch (e) {
        // Only the frames reachable from here are asked.
    }
    for (var i = 0; i < targets.length; i++) {
        try {
            targets[i].postMessage("vxr:new-search", "*");
        } catch (e2) {
            // A frame that cannot take messages has no search form to show.
        }
    }
}

function vxrOnMessage(event)
{
    event = event || window.event;
    if (event.data != "vxr:new-search" || !vxrPage.field)
        return;
    try {
        window.focus();
    } catch (e) {
        // Focus stays where the browser keeps it.
    }
    vxrPage.field.value = "";
    vxrPage.field.focus();
}

function vxrFindForm()
{
    var form = document.forms ? document.forms["formSear"] : null;
    if (!form) {
        var named = document.getElementsByName ? document.getElementsByName("formSear") : [];
        form = named.length > 0 ? named[0] : null;
    }
    return form || null;
}

function vxrBrowserStart()
{
    if (vxrPage.box)
        return;
    var form = vxrFindForm();
    var box = document.getElementById("vxrResults");
    if (!form && !box)
        return;
    vxrPage.settings = vxrSettings();
    vxrPage.baseTitle = document.title;
    vxrPage.form = form;
    vxrPage.field = vxrQueryField(form);
    if (!box) {
        box = document.createElement("div");
        box.id = "vxrResults";
        form.parentNode.insertBefore(box, form.nextSibling);
    }
    box.className = (box.className ? box.className + " " : "") + "vxr-results";
    box.setAttribute("role", "region");
    box.setAttribute("aria-label", vxrPage.settings.yourSearch);
    var status = document.createElement("p");
    status.className = "vxr-status";
    status.setAttribute("role", "status");
    status.setAttribute("aria-live", "polite");
    box.parentNode.insertBefore(status, box);
    vxrPage.box = box;
    vxrPage.status = status;
    if (form)
        vxrListen(form, "submit", vxrOnSubmit);
    if (form && vxrPage.settings.windowType == 3) {
        // The iframe of the search page takes the name the results are sent to.
        var frames = document.getElementsByTagName("iframe");
        for (var i = 0; i < frames.length; i++) {
            if (frames[i].name == "result")
                frames[i].name = vxrPage.settings.target;
        }
    }
    vxrListen(box, "click", vxrOnClick);
    vxrListen(window, "message", vxrOnMessage);
    vxrListen(window, "popstate", function () {
        var query = vxrParameter(window.location.search, "q");
        if (query != "")
            vxrShow(query, parseInt(vxrParameter(window.location.search, "p"), 10), false);
        else
            vxrNewSearch();
    });
    var query = vxrParameter(window.location.search, "q");
    if (query != "") {
        if (vxrPage.field)
            vxrPage.field.value = query;
        vxrShow(query, parseInt(vxrParameter(window.location.search, "p"), 10), false);
    }
}

if (typeof window != "undefined" && typeof document != "undefined") {
    if (vxrFindForm() || document.getElementById("vxrResults"))
        vxrBrowserStart();
    else if (document.readyState == "loading" || document.readyState == "interactive")
        vxrListen(document, "DOMContentLoaded", vxrBrowserStart);
    vxrListen(window, "load", vxrBrowserStart);
}
