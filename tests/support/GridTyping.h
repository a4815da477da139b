#pragma once

#include "LineGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace tevaro::test {

// Keys for ASCII; other characters arrive as an input method commits them.
inline void typeText(QLineEdit *editor, const QString &text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        QTest::keyClicks(editor, text);
    else
        editor->insert(text);
}

// Opens the cell's editor as F2 does, types over what it shows and, unless
// told not to, leaves it with Enter.
inline void typeInto(LineGrid &grid, int row, int column, const QString &text, bool enter = true)
{
    grid.setCurrentIndex(grid.model()->index(row, column));
    QTest::keyClick(&grid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor && grid.isEditing());
    editor->selectAll();
    typeText(editor, text);
    if (enter)
        QTest::keyClick(editor, Qt::Key_Return);
}

} // namespace tevaro::test
