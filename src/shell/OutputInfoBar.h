#pragma once

#include <QPlainTextEdit>

namespace vexora {

class OutputLogModel;

// The output log's field: read-only, without a length limit, following the
// log line by line (a new line is added, a replaced last line is changed in
// place) so that long runs do not redraw the whole text for every line.
class OutputInfoBar : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit OutputInfoBar(OutputLogModel &log, QWidget *parent = nullptr);

private:
    void write(const QString &line, int mode);
};

} // namespace vexora
