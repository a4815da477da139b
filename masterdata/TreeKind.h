#pragma once

#include <QString>

namespace tevaro {

// A tree archive kept by parent id (categories, regions), its window and its chooser.
struct TreeKind
{
    QString table;          // "LBDA"
    QString idField;        // "lbid"
    QString nameField;      // "lbname"
    QString parentField;    // "sjlbid"
    QString nameLabel;      // "类别名称"
    QString window;         // "lbda"
    QString caption;        // "类别档案维护"
    QString printTitle;     // "类别档案表"
    QString siblingButton;  // object names of 增加同类, 增加子类, 删除
    QString childButton;
    QString deleteButton;
    QString chooserWindow;  // "xzlb"
    QString chooserCaption; // "选择类别"
};

// A flat chooser list (departments).
struct ListChooserKind
{
    QString table;
    QString nameField;
    QString nameLabel;
    QString window;
    QString caption;
};

namespace TreeKinds {
const TreeKind &categories();
const TreeKind &regions();
const ListChooserKind &departments();
} // namespace TreeKinds

} // namespace tevaro
