#pragma once

#include <QImage>
#include <QTextBrowser>

#include <vector>

namespace vexora {

// A page drawn by Qt's own rich text: no web engine, no script, nothing loaded
// from disk or the network (images, style sheets and frames the page names
// stay out). Qt's rich text draws no form controls, so the fields and buttons
// of the page's forms are shown as pictures of the desktop's own controls, and
// server code (PHP, ASP) is left out.
class PagePreview : public QTextBrowser
{
    Q_OBJECT
public:
    explicit PagePreview(QWidget *parent = nullptr);

    void showPage(const QString &html);
    // The markup shown for a page: server code left out, controls as pictures.
    QString previewMarkup(const QString &html);

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QString controlPicture(const QImage &image);

    std::vector<QImage> m_controls;
};

} // namespace vexora
