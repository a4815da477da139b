#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace tevaro {

// A print template of our own format: a magic first line, then JSON. All
// positions and sizes are millimetres; a band's objects are placed relative to
// the band's top left corner inside the page margins.
struct ReportFont
{
    QString family;       // empty: the program's default (a CJK sans-serif)
    double size = 9;      // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const ReportFont &) const = default;
};

struct ReportObject
{
    enum class Kind { Text, Line, Rect, Check, Image };
    // Frame sides of a text (bits), drawn with lineWidth.
    enum Side { Left = 1, Top = 2, Right = 4, Bottom = 8, AllSides = 15 };

    Kind kind = Kind::Text;
    QString name;              // shown in the designer
    double x = 0, y = 0, w = 30, h = 5;
    QString text;              // text with [expressions]; a check box's condition
    QString format;            // numbers "0.00" / "#,##0.00", dates "yyyy-MM-dd"
    ReportFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    int frame = 0;             // Side bits
    double lineWidth = 0.2;
    bool wrap = false;         // long text wraps inside the width
    bool stretch = false;      // the band grows so the wrapped text fits
    QByteArray image;          // PNG bytes of an image

    bool operator==(const ReportObject &) const = default;
};

struct ReportBand
{
    enum class Kind { Title, PageHeader, ColumnHeader, MasterData, ColumnFooter, PageFooter, Summary };

    Kind kind = Kind::MasterData;
    double height = 6;
    QString dataset;           // master data: the dataset printed one row per line
    QList<ReportObject> objects;

    bool operator==(const ReportBand &) const = default;
};

// The Chinese names a template gives a dataset and its fields, under which its
// expressions may address them.
struct ReportDataSetAlias
{
    QString name;              // the dataset's component name ("ADOQuery2", "khda.Table1")
    QString alias;             // "子表"
    QMap<QString, QString> fields; // alias -> field name

    bool operator==(const ReportDataSetAlias &) const = default;
};

struct ReportTemplate
{
    static constexpr const char *Magic = "TEVARO-REPORT 1";

    QString title;
    double pageWidth = 210, pageHeight = 297;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    QList<ReportDataSetAlias> datasets;
    QList<ReportBand> bands;

    bool isEmpty() const { return bands.isEmpty(); }
    bool operator==(const ReportTemplate &) const = default;

    // The band of a kind, or null.
    const ReportBand *band(ReportBand::Kind kind) const;
    ReportBand *band(ReportBand::Kind kind);
    const ReportDataSetAlias *datasetByAlias(const QString &nameOrAlias) const;

    // The stream (magic line + JSON) and back. A stream that is not ours, or
    // damaged JSON, gives nullopt and a message.
    QByteArray toStream() const;
    static std::optional<ReportTemplate> fromStream(const QByteArray &stream, QString *error);

    static QString kindName(ReportBand::Kind kind);      // "masterData"
    static QString kindCaption(ReportBand::Kind kind);   // "主数据"
    static QList<ReportBand::Kind> bandOrder();
};

} // namespace tevaro
