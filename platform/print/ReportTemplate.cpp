/*
 * Converts a ReportTemplate to and from its stream, which is the Magic text, a newline, then
 * compact JSON. Helpers in the anonymous namespace map band kinds, object kinds, alignments, fonts
 * and objects to JSON and back. The kindNames table also supplies the band order and the captions.
 * When writing, empty or default fields are left out, and when reading, missing fields fall back
 * to the struct defaults. fromStream checks the magic line, then the JSON, then the page geometry,
 * and stops at the first unknown band or object type with nullopt and a message.
 */
#include "ReportTemplate.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tevaro {

namespace {

// Ties a band kind to the name used in the JSON and to the caption shown to users.
struct KindName
{
    ReportBand::Kind kind;
    const char *name;
    const char *caption;
};

// The order of these entries is the order bandOrder returns. kindName and bandKind both search
// here, so a kind left out would be written with an empty type that reading then rejects.
const KindName kindNames[] = {
    {ReportBand::Kind::Title, "title", "标题"},
    {ReportBand::Kind::PageHeader, "pageHeader", "页头"},
    {ReportBand::Kind::ColumnHeader, "columnHeader", "栏头"},
    {ReportBand::Kind::MasterData, "masterData", "主数据"},
    {ReportBand::Kind::ColumnFooter, "columnFooter", "栏脚"},
    {ReportBand::Kind::PageFooter, "pageFooter", "页脚"},
    {ReportBand::Kind::Summary, "summary", "报表合计"},
};

// Indexed by int(ReportObject::Kind), so the entries must keep the enum's order (Text, Line, Rect,
// Check, Image) for objectJson and objectFrom to agree.
const char *objectKinds[] = {"text", "line", "rect", "check", "image"};

// The match is exact and case-sensitive; an unknown name gives nullopt and fromStream fails.
std::optional<ReportBand::Kind> bandKind(const QString &name)
{
    for (const KindName &k : kindNames)
        if (name == QLatin1String(k.name))
            return k.kind;
    return std::nullopt;
}

QString alignName(Qt::Alignment a)
{
    // Right takes precedence over centre, and anything else is left. Example: AlignRight|AlignTop
    // gives "right top", while a vertical centre or no vertical flag gives "middle".
    const QString h = a & Qt::AlignRight ? QStringLiteral("right") : a & Qt::AlignHCenter ? QStringLiteral("center")
                                                                                          : QStringLiteral("left");
    const QString v = a & Qt::AlignTop ? QStringLiteral("top") : a & Qt::AlignBottom ? QStringLiteral("bottom")
                                                                                     : QStringLiteral("middle");
    return h + QLatin1Char(' ') + v;
}

// Works by substring search, so the word order does not matter. Example: "center bottom" gives
// AlignHCenter|AlignBottom. An empty string gives AlignLeft|AlignVCenter, which is ReportObject's
// default.
Qt::Alignment alignFrom(const QString &text)
{
    Qt::Alignment a;
    a |= text.contains(QLatin1String("right")) ? Qt::AlignRight
         : text.contains(QLatin1String("center")) ? Qt::AlignHCenter
                                                   : Qt::AlignLeft;
    a |= text.contains(QLatin1String("top")) ? Qt::AlignTop
         : text.contains(QLatin1String("bottom")) ? Qt::AlignBottom
                                                   : Qt::AlignVCenter;
    return a;
}

QJsonObject fontJson(const ReportFont &f)
{
    // The size is always written, and the other fields only when set; fontFrom reads absent fields
    // as empty or false.
    QJsonObject o{{QStringLiteral("size"), f.size}};
    if (!f.family.isEmpty())
        o.insert(QStringLiteral("family"), f.family);
    if (f.bold)
        o.insert(QStringLiteral("bold"), true);
    if (f.italic)
        o.insert(QStringLiteral("italic"), true);
    if (f.underline)
        o.insert(QStringLiteral("underline"), true);
    return o;
}

ReportFont fontFrom(const QJsonObject &o)
{
    ReportFont f;
    f.family = o.value(QStringLiteral("family")).toString();
    // A missing size becomes 9, and so does a size outside (0, 200]; for example, 0 or 500 both
    // become 9.
    f.size = o.value(QStringLiteral("size")).toDouble(9);
    if (f.size <= 0 || f.size > 200)
        f.size = 9;
    f.bold = o.value(QStringLiteral("bold")).toBool();
    f.italic = o.value(QStringLiteral("italic")).toBool();
    f.underline = o.value(QStringLiteral("underline")).toBool();
    return f;
}

QJsonObject objectJson(const ReportObject &obj)
{
    QJsonObject o{{QStringLiteral("type"), QLatin1String(objectKinds[int(obj.kind)])},
                  {QStringLiteral("x"), obj.x},
                  {QStringLiteral("y"), obj.y},
                  {QStringLiteral("w"), obj.w},
                  {QStringLiteral("h"), obj.h}};
    if (!obj.name.isEmpty())
        o.insert(QStringLiteral("name"), obj.name);
    if (!obj.text.isEmpty())
        o.insert(QStringLiteral("text"), obj.text);
    if (!obj.format.isEmpty())
        o.insert(QStringLiteral("format"), obj.format);
    // Font and alignment are written only for text objects. objectFrom still reads them for every
    // kind, so other kinds get size 9 and left/middle.
    if (obj.kind == ReportObject::Kind::Text) {
        o.insert(QStringLiteral("font"), fontJson(obj.font));
        o.insert(QStringLiteral("align"), alignName(obj.align));
        if (obj.wrap)
            o.insert(QStringLiteral("wrap"), true);
        if (obj.stretch)
            o.insert(QStringLiteral("stretch"), true);
    }
    if (obj.frame)
        o.insert(QStringLiteral("frame"), obj.frame);
    if (obj.lineWidth != 0.2)
        o.insert(QStringLiteral("lineWidth"), obj.lineWidth);
    // Image bytes are stored as Base64 text, which objectFrom reverses.
    if (!obj.image.isEmpty())
        o.insert(QStringLiteral("image"), QString::fromLatin1(obj.image.toBase64()));
    return o;
}

std::optional<ReportObject> objectFrom(const QJsonObject &o, QString *error)
{
    ReportObject obj;
    const QString type = o.value(QStringLiteral("type")).toString();
    int k = -1;
    for (int i = 0; i < int(std::size(objectKinds)); ++i)
        if (type == QLatin1String(objectKinds[i]))
            k = i;
    if (k < 0) {
        *error = QStringLiteral("报表中有未知的对象类型: %1").arg(type);
        return std::nullopt;
    }
    obj.kind = ReportObject::Kind(k);
    obj.name = o.value(QStringLiteral("name")).toString();
    obj.x = o.value(QStringLiteral("x")).toDouble();
    obj.y = o.value(QStringLiteral("y")).toDouble();
    obj.w = o.value(QStringLiteral("w")).toDouble();
    obj.h = o.value(QStringLiteral("h")).toDouble();
    obj.text = o.value(QStringLiteral("text")).toString();
    obj.format = o.value(QStringLiteral("format")).toString();
    obj.font = fontFrom(o.value(QStringLiteral("font")).toObject());
    obj.align = alignFrom(o.value(QStringLiteral("align")).toString());
    // Masked to the four side bits; for example, 31 becomes 15.
    obj.frame = o.value(QStringLiteral("frame")).toInt() & ReportObject::AllSides;
    obj.lineWidth = o.value(QStringLiteral("lineWidth")).toDouble(0.2);
    obj.wrap = o.value(QStringLiteral("wrap")).toBool();
    obj.stretch = o.value(QStringLiteral("stretch")).toBool();
    obj.image = QByteArray::fromBase64(o.value(QStringLiteral("image")).toString().toLatin1());
    return obj;
}

} // namespace

const ReportBand *ReportTemplate::band(ReportBand::Kind kind) const
{
    // Returns the first band of the kind, so later bands of the same kind cannot be reached
    // through band().
    for (const ReportBand &b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

ReportBand *ReportTemplate::band(ReportBand::Kind kind)
{
    for (ReportBand &b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

const ReportDataSetAlias *ReportTemplate::datasetByAlias(const QString &nameOrAlias) const
{
    // An exact alias match across all datasets is tried before any case-insensitive name match, so
    // an alias equal to another dataset's name wins.
    for (const ReportDataSetAlias &d : datasets)
        if (d.alias == nameOrAlias)
            return &d;
    for (const ReportDataSetAlias &d : datasets)
        if (d.name.compare(nameOrAlias, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

QString ReportTemplate::kindName(ReportBand::Kind kind)
{
    for (const KindName &k : kindNames)
        if (k.kind == kind)
            return QLatin1String(k.name);
    return {};
}

QString ReportTemplate::kindCaption(ReportBand::Kind kind)
{
    for (const KindName &k : kindNames)
        if (k.kind == kind)
            return QString::fromUtf8(k.caption);
    return {};
}

QList<ReportBand::Kind> ReportTemplate::bandOrder()
{
    QList<ReportBand::Kind> out;
    for (const KindName &k : kindNames)
        out << k.kind;
    return out;
}

QByteArray ReportTemplate::toStream() const
{
    QJsonObject root;
    if (!title.isEmpty())
        root.insert(QStringLiteral("title"), title);
    // The margins go into an array in the order left, top, right, bottom, which is the order
    // fromStream reads them.
    root.insert(QStringLiteral("page"), QJsonObject{{QStringLiteral("width"), pageWidth},
                                                    {QStringLiteral("height"), pageHeight},
                                                    {QStringLiteral("margins"), QJsonArray{marginLeft, marginTop,
                                                                                           marginRight, marginBottom}}});
    QJsonArray sets;
    for (const ReportDataSetAlias &d : datasets) {
        QJsonObject fields;
        for (auto it = d.fields.cbegin(); it != d.fields.cend(); ++it)
            fields.insert(it.key(), it.value());
        sets.append(QJsonObject{{QStringLiteral("name"), d.name},
                                {QStringLiteral("alias"), d.alias},
                                {QStringLiteral("fields"), fields}});
    }
    root.insert(QStringLiteral("datasets"), sets);
    QJsonArray bandArray;
    for (const ReportBand &b : bands) {
        QJsonArray objects;
        for (const ReportObject &o : b.objects)
            objects.append(objectJson(o));
        QJsonObject band{{QStringLiteral("type"), kindName(b.kind)},
                         {QStringLiteral("height"), b.height},
                         {QStringLiteral("objects"), objects}};
        if (!b.dataset.isEmpty())
            band.insert(QStringLiteral("dataset"), b.dataset);
        bandArray.append(band);
    }
    root.insert(QStringLiteral("bands"), bandArray);
    // fromStream strips exactly this Magic-plus-newline prefix before parsing the JSON.
    return QByteArray(Magic) + '\n' + QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<ReportTemplate> ReportTemplate::fromStream(const QByteArray &stream, QString *error)
{
    QString dummy;
    // When error is null, err refers to a local string, so the later assignments need no null
    // checks.
    QString &err = error ? *error : dummy;
    const QByteArray magic = QByteArray(Magic) + '\n';
    if (!stream.startsWith(magic)) {
        err = QStringLiteral("这不是本系统的报表格式, 无法打开.");
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(stream.mid(magic.size()), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        err = QStringLiteral("报表已损坏, 无法打开.");
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    ReportTemplate t;
    t.title = root.value(QStringLiteral("title")).toString();
    const QJsonObject page = root.value(QStringLiteral("page")).toObject();
    // A missing width or height falls back to 210 × 297.
    t.pageWidth = page.value(QStringLiteral("width")).toDouble(210);
    t.pageHeight = page.value(QStringLiteral("height")).toDouble(297);
    const QJsonArray margins = page.value(QStringLiteral("margins")).toArray();
    // Margins are taken only from an array of exactly four numbers; otherwise the defaults of 10
    // are kept.
    if (margins.size() == 4) {
        t.marginLeft = margins.at(0).toDouble();
        t.marginTop = margins.at(1).toDouble();
        t.marginRight = margins.at(2).toDouble();
        t.marginBottom = margins.at(3).toDouble();
    }
    // A page the printable area of which is nothing cannot be laid out.
    if (t.pageWidth < 20 || t.pageHeight < 20 || t.pageWidth > 2000 || t.pageHeight > 2000
        || t.marginLeft < 0 || t.marginTop < 0 || t.marginRight < 0 || t.marginBottom < 0
        || t.marginLeft + t.marginRight >= t.pageWidth - 5 || t.marginTop + t.marginBottom >= t.pageHeight - 5) {
        // The margins on each axis must leave more than 5 mm. Example: width 210 with margins 10 +
        // 10 = 20 < 205 passes, but 100 + 106 = 206 ≥ 205 fails.
        err = QStringLiteral("报表的页面设置有误, 无法打开.");
        return std::nullopt;
    }
    // An entry that is not an object becomes a dataset with empty names, and a field value that is
    // not a string becomes empty.
    for (const QJsonValue &v : root.value(QStringLiteral("datasets")).toArray()) {
        const QJsonObject o = v.toObject();
        ReportDataSetAlias d;
        d.name = o.value(QStringLiteral("name")).toString();
        d.alias = o.value(QStringLiteral("alias")).toString();
        const QJsonObject fields = o.value(QStringLiteral("fields")).toObject();
        for (auto it = fields.begin(); it != fields.end(); ++it)
            d.fields.insert(it.key(), it.value().toString());
        t.datasets << d;
    }
    for (const QJsonValue &v : root.value(QStringLiteral("bands")).toArray()) {
        const QJsonObject o = v.toObject();
        // An unknown band type rejects the whole stream; no partial template is returned.
        const auto kind = bandKind(o.value(QStringLiteral("type")).toString());
        if (!kind) {
            err = QStringLiteral("报表中有未知的区域类型: %1").arg(o.value(QStringLiteral("type")).toString());
            return std::nullopt;
        }
        ReportBand b;
        b.kind = *kind;
        // Negative heights are raised to 0.
        b.height = std::max(0.0, o.value(QStringLiteral("height")).toDouble());
        b.dataset = o.value(QStringLiteral("dataset")).toString();
        for (const QJsonValue &ov : o.value(QStringLiteral("objects")).toArray()) {
            // objectFrom writes its message straight into err, so returning here keeps that
            // message.
            const auto obj = objectFrom(ov.toObject(), &err);
            if (!obj)
                return std::nullopt;
            b.objects << *obj;
        }
        // Bands stay in stream order and are not rearranged by bandOrder; repeated kinds are kept.
        t.bands << b;
    }
    return t;
}

} // namespace tevaro
