/*
 * Turns an HTML page into markup that Qt's rich text can draw, and shows it. previewMarkup strips
 * server code and link tags, then replaces each form control with an image tag whose source names
 * an entry of m_controls, which is a picture of a matching desktop widget grabbed off screen.
 * loadResource answers the document's image requests from that list by index and returns empty
 * data for any other resource. showPage empties the list before building the markup, so the
 * indexes in the markup start at 0.
 */
#include "shell/PagePreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QUrl>

#include <algorithm>

namespace vexora {

namespace {

constexpr char kScheme[] = "vexora-control";

// Finds name= after whitespace, with a double-quoted, single-quoted or bare value; for "type", a
// tag holding only data-type=x does not match, because a hyphen comes before the name. The first
// group that took part is returned, so type="" gives an empty string without trying the other
// forms, and no match also gives an empty string.
QString attribute(const QString &tag, const char *name)
{
    const QRegularExpression re(
        QStringLiteral("\\s%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))")
            .arg(QLatin1String(name)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(tag);
    if (!m.hasMatch())
        return {};
    for (int group = 1; group <= 3; ++group)
        if (m.capturedStart(group) >= 0)
            return m.captured(group);
    return {};
}

// A text of the page as the reader sees it: tags out, entities decoded.
QString plainText(const QString &html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}

QImage picture(QWidget &widget)
{
    // Polishing first applies the style, so sizeHint and minimumSize fit what grab draws; grab
    // renders the widget even though it is never shown.
    widget.ensurePolished();
    widget.resize(widget.sizeHint().expandedTo(widget.minimumSize()));
    return widget.grab().toImage();
}

QImage buttonPicture(const QString &text)
{
    QPushButton button;
    // "&" of the page is a character, not a mnemonic.
    button.setText(QString(text).replace(QLatin1Char('&'), QLatin1String("&&")));
    return picture(button);
}

QImage fieldPicture(const QString &text, int chars)
{
    QLineEdit field;
    field.setText(text);
    // The width is the average character width times the count clamped to 2..60, plus 12 pixels:
    // cols of 0 or no cols gives 2 characters, and 200 gives 60.
    field.setMinimumWidth(field.fontMetrics().averageCharWidth() * std::clamp(chars, 2, 60) + 12);
    return picture(field);
}

} // namespace

PagePreview::PagePreview(QWidget *parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

void PagePreview::showPage(const QString &html)
{
    // Cleared before previewMarkup refills it, so image n in the new markup is m_controls[n].
    m_controls.clear();
    setHtml(previewMarkup(html));
}

QString PagePreview::previewMarkup(const QString &html)
{
    // Removes <? ... ?> and <% ... %> blocks; an unclosed block is removed up to the end of the
    // text.
    static const QRegularExpression serverCode(QStringLiteral("<\\?.*?(\\?>|$)|<%.*?(%>|$)"),
        QRegularExpression::DotMatchesEverythingOption);
    // Matches an input tag alone, or a button, select or textarea with its content up to the
    // closing tag of the same name; for an input, group 1 is empty and the last branch below
    // handles it.
    static const QRegularExpression control(
        QStringLiteral("<input\\b[^>]*>|<(button|select|textarea)\\b([^>]*)>(.*?)</\\1\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression firstOption(
        QStringLiteral("<option\\b[^>]*>([^<]*)"), QRegularExpression::CaseInsensitiveOption);
    // Qt's rich text takes a link tag for one that holds what follows it.
    static const QRegularExpression link(
        QStringLiteral("<link\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    QString text = html;
    text.remove(serverCode);
    text.remove(link);
    QString out;
    qsizetype done = 0;
    for (auto it = control.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies the text between the previous control and this one; done then moves past this
        // control.
        out += QStringView(text).mid(done, m.capturedStart() - done);
        done = m.capturedEnd();
        const QString tag = m.captured(0);
        const QString element = m.captured(1).toLower();
        if (element == u"button") {
            out += controlPicture(buttonPicture(plainText(m.captured(3))));
        } else if (element == u"select") {
            QComboBox box;
            // Shows only the text of the first option, up to the next tag; with no option, the box
            // holds one empty item.
            box.addItem(plainText(firstOption.match(m.captured(3)).captured(1)));
            out += controlPicture(picture(box));
        } else if (element == u"textarea") {
            out += controlPicture(
                fieldPicture(plainText(m.captured(3)), attribute(tag, "cols").toInt()));
        } else {
            const QString type = attribute(tag, "type").toLower();
            const QString value = plainText(attribute(tag, "value"));
            if (type == u"hidden") {
                // done has already moved past the tag, so a hidden input leaves nothing in the
                // output.
                continue;
            } else if (type == u"submit" || type == u"button" || type == u"reset") {
                out += controlPicture(buttonPicture(
                    value.isEmpty() && type == u"submit" ? QStringLiteral("Submit") : value));
            } else if (type == u"checkbox" || type == u"radio") {
                QCheckBox check;
                QRadioButton radio;
                QAbstractButton &box
                    = type == u"radio" ? static_cast<QAbstractButton &>(radio) : check;
                // The control is shown checked when the word "checked" appears anywhere in its
                // tag.
                box.setChecked(tag.contains(QLatin1String("checked"), Qt::CaseInsensitive));
                out += controlPicture(picture(box));
            } else {
                const int size = attribute(tag, "size").toInt();
                // Text inputs and any other type become a field sized by the size attribute, or 20
                // characters when it is missing or not positive.
                out += controlPicture(fieldPicture(value, size > 0 ? size : 20));
            }
        }
    }
    out += QStringView(text).mid(done);
    return out;
}

QString PagePreview::controlPicture(const QImage &image)
{
    m_controls.push_back(image);
    // The third control gets the source "vexora-control:2", which loadResource parses back to
    // index 2.
    return QStringLiteral("<img src=\"%1:%2\">")
        .arg(QLatin1String(kScheme))
        .arg(m_controls.size() - 1);
}

QVariant PagePreview::loadResource(int type, const QUrl &name)
{
    if (type == QTextDocument::ImageResource && name.scheme() == QLatin1String(kScheme)) {
        bool ok = false;
        // The path of such a URL is the number after the scheme; any other path, or a number
        // outside the list, falls through to the empty answer.
        const qsizetype index = name.path().toLongLong(&ok);
        if (ok && index >= 0 && index < qsizetype(m_controls.size()))
            return m_controls[size_t(index)];
    }
    // Nothing the page names is loaded: an empty answer, as a null one would
    // let the document read a local file itself.
    return QByteArray();
}

} // namespace vexora
