// Vexora page search: finds the words typed into the page search box in
// the page that carries it. Every hit is marked; each further search for
// the same words moves to the next hit, and after the last back to the
// first.

var psearchState = { query: "", marks: [], current: -1, status: null };

function psearchDocument(frame)
{
    try {
        if (frame && frame.document && frame.document.body)
            return frame.document;
    } catch (e) {
        // A frame of another origin cannot be searched from here.
    }
    return document;
}

// Removes the marks of the previous search, joining the text again.
function psearchClear()
{
    for (var i = 0; i < psearchState.marks.length; i++) {
        var mark = psearchState.marks[i];
        var parent = mark.parentNode;
        if (!parent)
            continue;
        while (mark.firstChild)
            parent.insertBefore(mark.firstChild, mark);
        parent.removeChild(mark);
        if (parent.normalize)
            parent.normalize();
    }
    psearchState.marks = [];
    psearchState.current = -1;
}

// The text nodes of the page that a visitor reads: not scripts, styles,
// form fields or the page search form itself.
function psearchTextNodes(node, form, out)
{
    for (var child = node.firstChild; child; child = child.nextSibling) {
        if (child.nodeType == 3) {
            if (child.nodeValue.length > 0)
                out[out.length] = child;
        } else if (child.nodeType == 1 && child != form) {
            var name = child.nodeName.toLowerCase();
            if (name != "script" && name != "style" && name != "textarea" && name != "select" && name != "noscript"
                && name != "iframe" && name != "object")
                psearchTextNodes(child, form, out);
        }
    }
    return out;
}

// Marks every occurrence of the needles (lower case) in the page.
function psearchMarkAll(doc, form, needles)
{
    var nodes = psearchTextNodes(doc.body, form, []);
    var marks = [];
    for (var n = 0; n < nodes.length; n++) {
        var node = nodes[n];
        var text = node.nodeValue;
        var lower = text.toLowerCase();
        var hits = [];
        for (var k = 0; k < needles.length; k++) {
            var from = 0;
            while (needles[k].length > 0) {
                var at = lower.indexOf(needles[k], from);
                if (at < 0)
                    break;
                hits[hits.length] = [at, at + needles[k].length];
                from = at + needles[k].length;
            }
        }
        if (hits.length == 0)
            continue;
        hits.sort(function (a, b) { return a[0] - b[0]; });
        var pieces = [];
        var position = 0;
        for (var h = 0; h < hits.length; h++) {
            if (hits[h][0] < position)
                continue;
            pieces[pieces.length] = [position, hits[h][0], false];
            pieces[pieces.length] = [hits[h][0], hits[h][1], true];
            position = hits[h][1];
        }
        pieces[pieces.length] = [position, text.length, false];
        var parent = node.parentNode;
        for (var p = 0; p < pieces.length; p++) {
            var part = text.substring(pieces[p][0], pieces[p][1]);
            if (part.length == 0)
                continue;
            var piece = doc.createTextNode(part);
            if (pieces[p][2]) {
                var mark = doc.createElement("mark");
                mark.className = "vxr-psearch";
                mark.appendChild(piece);
                parent.insertBefore(mark, node);
                marks[marks.length] = mark;
            } else {
                parent.insertBefore(piece, node);
            }
        }
        parent.removeChild(node);
    }
    return marks;
}

// A small line after the search field that says which hit is shown.
function psearchStatus(form)
{
    if (psearchState.status && psearchState.status.parentNode)
        return psearchState.status;
    var status = document.createElement("span");
    status.className = "vxr-psearch-status";
    status.setAttribute("role", "status");
    status.setAttribute("aria-live", "polite");
    var field = form.psearwords;
    field.parentNode.insertBefore(status, field.nextSibling);
    psearchState.status = status;
    return status;
}

function psearchShow(index)
{
    var marks = psearchState.marks;
    if (psearchState.current >= 0 && marks[psearchState.current]) {
        marks[psearchState.current].className = "vxr-psearch";
        marks[psearchState.current].style.outline = "";
    }
    psearchState.current = index;
    var mark = marks[index];
    mark.className = "vxr-psearch vxr-psearch-current";
    mark.style.outline = "2px solid #d93025";
    if (mark.scrollIntoView)
        mark.scrollIntoView(false);
}

function psearch(form, frame)
{
    if (!form || !form.psearwords)
        return false;
    var query = String(form.psearwords.value).replace(/^\s+|\s+$/g, "").replace(/\s+/g, " ");
    var doc = psearchDocument(frame);
    var status = psearchStatus(form);
    if (query == "") {
        psearchClear();
        psearchState.query = "";
        status.innerHTML = "";
        return false;
    }
    if (query.toLowerCase() != psearchState.query || psearchState.marks.length == 0) {
        psearchClear();
        psearchState.query = query.toLowerCase();
        // The words as typed, together; else each word on its own.
        var marks = psearchMarkAll(doc, form, [psearchState.query]);
        if (marks.length == 0 && query.indexOf(" ") > 0) {
            psearchClear();
            marks = psearchMarkAll(doc, form, psearchState.query.split(" "));
        }
        psearchState.marks = marks;
        if (marks.length > 0)
            psearchShow(0);
    } else {
        psearchShow((psearchState.current + 1) % psearchState.marks.length);
    }
    var total = psearchState.marks.length;
    status.innerHTML = " " + (total > 0 ? (psearchState.current + 1) + "/" + total : "0/0");
    return false;
}
