/*
 * Creates a new account set from command-line options, without opening any window.
 * wantsCommandLine only checks whether any argument starts with "--". run then reads the options
 * into a map and lays --backend and --server over the server configuration stored in QSettings. It
 * normalizes the name, takes seed statements from one of the two built-in templates, chosen by
 * --demo, and asks AccountSetStore to create the set. Each failure goes to err through fail and
 * gives exit status 2; success prints one line on out and returns 0.
 */
#include "CommandLine.h"

#include "AccountSetName.h"
#include "AccountSetStore.h"
#include "AccountSetTemplate.h"
#include "ServerConfig.h"

#include <QSettings>

namespace tevaro {

namespace {

// Each of these options takes the next argument as its value. run rejects any other argument that
// is not in kFlags.
const QStringList kValueOptions = {QStringLiteral("--backend"), QStringLiteral("--server"),
                                   QStringLiteral("--new-account-set"), QStringLiteral("--description")};
// Options that take no value. --demo only chooses the template, and giving it twice is accepted.
const QStringList kFlags = {QStringLiteral("--demo")};

// Returns 2 so that callers can write return fail(...) as their exit status.
int fail(QTextStream &err, const QString &line)
{
    err << "tevaro: " << line << Qt::endl;
    return 2;
}

} // namespace

bool CommandLine::wantsCommandLine(const QStringList &arguments)
{
    // Skips argv[0]. Any argument with a "--" prefix is enough, even an unknown one, so that run
    // can reject it rather than the windows starting.
    for (const QString &a : arguments.mid(1))
        if (a.startsWith(QLatin1String("--")))
            return true;
    return false;
}

int CommandLine::run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QMap<QString, QString> values;
    bool demo = false;
    const QStringList args = arguments.mid(1);
    // Example: "--server h --new-account-set A --demo" stores server=h and moves past h, then
    // stores the name, then sets demo.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (kFlags.contains(a)) {
            demo = true;
            continue;
        }
        if (!kValueOptions.contains(a))
            return fail(err, QStringLiteral("未知的参数 %1.").arg(a));
        // The next argument is taken as the value even when it starts with "--".
        if (i + 1 >= args.size())
            return fail(err, QStringLiteral("参数 %1 缺少取值.").arg(a));
        // A repeated value option fails, while a repeated flag does not.
        if (values.contains(a))
            return fail(err, QStringLiteral("参数 %1 给出了两次.").arg(a));
        values.insert(a, args[++i]);
    }
    if (!values.contains(QStringLiteral("--new-account-set")))
        return fail(err, QStringLiteral("必须用 --new-account-set 给出账套名."));

    QSettings settings;
    QStringList problems;
    // Stored-setting problems stop the run before any override is applied, and only the first
    // problem is shown.
    ServerConfig config = ServerConfig::fromSettings(settings, &problems);
    if (!problems.isEmpty())
        return fail(err, problems.first());
    if (values.contains(QStringLiteral("--backend"))) {
        const auto b = backendFromKey(values.value(QStringLiteral("--backend")));
        if (!b)
            return fail(err, QStringLiteral("--backend 只能是 sqlite 或 postgresql."));
        config.backend = *b;
    }
    if (values.contains(QStringLiteral("--server")))
        config.server = values.value(QStringLiteral("--server"));

    const QString typed = values.value(QStringLiteral("--new-account-set"));
    // The error message shows the typed text, not a normalized form.
    const auto name = AccountSetName::normalize(typed);
    if (!name)
        return fail(err, QStringLiteral("账套名 \"%1\" 无效: %2")
                                  .arg(AccountSetName::shown(typed), AccountSetName::invalidMessage()));
    // The built-in templates: the first (with the demonstration business) with
    // --demo, the second otherwise.
    QString error;
    // This must come after the overrides, because the seeds depend on the final backend and
    // schema.
    const auto seeds = AccountSetTemplate::statements(AccountSetTemplate::forDemoFlag(demo), config.backend,
                                                      config.schema, &error);
    if (!seeds)
        return fail(err, error);

    AccountSetStore store(config);
    // Without --description, QMap::value gives an empty string.
    const Status st = store.create(*name, values.value(QStringLiteral("--description")), *seeds);
    if (!st)
        return fail(err, st.message().simplified());
    out << QStringLiteral("账套 %1 建立完成.").arg(*name) << Qt::endl;
    return 0;
}

} // namespace tevaro
