#pragma once

#include "app/ProjectOptions.h"
#include "shell/OptionPage.h"

#include <QColor>
#include <QFont>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QTextBrowser;

namespace vexora {

// What a search result shows: its parts, the font and colour (or stylesheet
// class) of each part and of the matched words, the sequence number and the
// information line with its date format, and a preview of a sample result.
class OutputGeneralPage : public OptionPage
{
    Q_OBJECT
public:
    explicit OutputGeneralPage(VexoraApp &app, QWidget *parent = nullptr);

    void load(const ProjectOptions &options) override;
    void apply(ProjectOptions &options) override;
    void retranslate() override;

    // The choosers behind "&Font": the font, then its colour; nullopt when the
    // person cancels, which leaves the style as it was.
    std::function<std::optional<QFont>(const QFont &initial, QWidget *parent)> chooseFont;
    std::function<std::optional<QColor>(const QColor &initial, QWidget *parent)> chooseColor;

private:
    void componentChanged(QListWidgetItem *item);
    void showStyle();
    void chooseStyleFont();
    void updateEnabled();
    void updatePreview();
    QString styled(int group, const QString &html) const;
    ResultStyle &currentStyle();

    std::array<ResultStyle, StyleGroupCount> m_styles;
    std::array<bool, StyleGroupCount> m_ticks {};
    int m_dateFormat = 0; // kept as loaded when the list cannot show it
    bool m_filling = false;

    QListWidget *m_components = nullptr;
    QRadioButton *m_specifyFont = nullptr;
    QRadioButton *m_noFormat = nullptr;
    QPushButton *m_font = nullptr;
    QCheckBox *m_specifyClass = nullptr;
    QLineEdit *m_class = nullptr;
    QCheckBox *m_number = nullptr;
    QCheckBox *m_fileSize = nullptr;
    QCheckBox *m_fileDate = nullptr;
    QLabel *m_formatLabel = nullptr;
    QComboBox *m_dateFormats = nullptr;
    QLabel *m_previewLabel = nullptr;
    QTextBrowser *m_preview = nullptr;
};

} // namespace vexora
