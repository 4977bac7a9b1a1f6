#pragma once

#include "app/ProjectOptions.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

namespace vexora::test {

// The child of this object name; the test fails when there is none.
template <class T> T *child(QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The options as a project keeps them: written to a real Options.ini and read back.
ProjectOptions throughOptionsFile(const ProjectOptions &options, const QString &file,
                                  const OptionsContext &context);

// The lines of Options.ini that differ between two records ("-" only in
// `actual`, "+" only in `expected`); `file` is a scratch file for writing them.
QStringList optionsFileDifferences(const ProjectOptions &actual, const ProjectOptions &expected,
                                   const QString &file, const OptionsContext &context);

} // namespace vexora::test
