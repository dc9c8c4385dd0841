// OvistoSVC: the service program. Runs in the foreground (under systemd, Type=notify, or by
// hand) until SIGTERM or SIGINT; SIGUSR1 pauses and SIGUSR2 continues it.
//
//   OvistoSVC [--pidfile PATH]   run
//   OvistoSVC INSTALL            write the systemd unit ovisto.service
//   OvistoSVC UNINSTALL          remove it
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rtl/CaseInsensitive.h"
#include "platform/svcmgr/ControlSignals.h"
#include "platform/svcmgr/PidFile.h"
#include "platform/svcmgr/ServiceHost.h"
#include "platform/svcmgr/SystemdUnit.h"
#include "service/OvistoContainer.h"
#include "service/ServiceAdapters.h"
#include "service/session/SessionMethods.h"
#include "service/session/SessionSettings.h"
#include "service/uOvistoServerMethods.h"
#include "service/systemdb/Secrets.h"
#include "service/systemdb/SystemDatabase.h"
#include "service/systemdb/VersionReader.h"
#include "service/uOvistoData.h"
#include "shared/VersionInfoComponent.h"

namespace {

// The parsed command line. main hands it to InstallOrUninstall when either flag is set. Both flags
// may be set at once, and then install wins. pidFile stays empty unless --pidfile came with a
// value.
struct Arguments {
    bool install = false;
    bool uninstall = false;
    std::optional<std::string> pidFile;
};

// Walks every word after the program name. Keywords match ignoring case, and SILENT is accepted
// and has no effect. The first word that fits nothing prints the usage and yields nullopt, which
// main turns into exit code 2.
std::optional<Arguments> ParseArguments(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        // One leading '/' or '-' is dropped unless the word starts with "--". So "/Install" and
        // "-UNINSTALL" become keywords, while "--pidfile" is kept whole and compared exactly;
        // "-pidfile" ends up as the unknown word "pidfile".
        if (!word.empty() && (word[0] == '/' || word[0] == '-') && !word.starts_with("--")) word.remove_prefix(1);
        if (ovisto::rtl::EqualsIgnoringCase(word, "INSTALL")) {
            arguments.install = true;
        } else if (ovisto::rtl::EqualsIgnoringCase(word, "UNINSTALL")) {
            arguments.uninstall = true;
        } else if (ovisto::rtl::EqualsIgnoringCase(word, "SILENT")) {
        } else if (word == "--pidfile" && i + 1 < argc) {
            // Takes the next word as the path whatever it looks like. A "--pidfile" that is the
            // last word fails the bounds test and is reported as unknown.
            arguments.pidFile = argv[++i];
        } else {
            std::cerr << "OvistoSVC: unknown argument " << argv[i] << "\n"
                      << "usage: OvistoSVC [--pidfile PATH] | INSTALL | UNINSTALL\n";
            return std::nullopt;
        }
    }
    return arguments;
}

// Returns 0 even when there was no unit to remove, because only the message depends on
// RemoveSystemdUnit's result. Any std::exception, filesystem errors included, is printed and gives
// 1.
int InstallOrUninstall(const Arguments& arguments) {
    try {
        if (arguments.install) {
            // The unit is written for this executable's resolved path, read from the
            // /proc/self/exe link.
            const auto unit = ovisto::svcmgr::WriteSystemdUnit(std::filesystem::read_symlink("/proc/self/exe"));
            std::cout << "OvistoSVC: wrote " << unit.string() << "\n";
        } else if (ovisto::svcmgr::RemoveSystemdUnit()) {
            std::cout << "OvistoSVC: removed " << (ovisto::svcmgr::SystemdUnitFolder() / ovisto::svcmgr::kServiceUnitName).string() << "\n";
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "OvistoSVC: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread exists, so only the signal watcher ever receives the control signals.
    ovisto::svcmgr::BlockControlSignals();
    const std::optional<Arguments> arguments = ParseArguments(argc, argv);
    if (!arguments) return 2;
    if (arguments->install || arguments->uninstall) return InstallOrUninstall(*arguments);

    // The pid file is created only when a path was given. A failure here ends the program with 1
    // before the data module or any service part is built. RunService gets a null pointer when
    // there is no pid file.
    std::optional<ovisto::svcmgr::PidFile> pidFile;
    try {
        if (arguments->pidFile) pidFile.emplace(*arguments->pidFile);
    } catch (const std::exception& e) {
        std::cerr << "OvistoSVC: " << e.what() << "\n";
        return 1;
    }

    ovisto::TAppVersionInfo versionInfo;
    std::unique_ptr<ovisto::SystemDatabase> systemDatabase;
    ovisto::TOvistoData::StartupSteps steps;
    std::optional<ovisto::TVersion> productVersion;
    // Besides filling the data module, the step keeps the product version in productVersion, which
    // the session methods read by reference. When the version info has no product version,
    // productVersion becomes empty and data.productVersion is left untouched.
    steps.getVersionInfo = [&versionInfo, &productVersion](ovisto::TOvistoData& data) {
        ovisto::TVersionValues values = ovisto::FGetVersionInfo(versionInfo, data.Sink());
        data.systemDatabaseVersion = values.sistema;
        data.minimumErpDatabaseVersion = values.minimaBD;
        if (values.producto) data.productVersion = *values.producto;
        productVersion = values.producto;
    };
    // Builds the system database into main's unique_ptr and returns FOpenBDOvisto's result. Its
    // build version is whatever systemDatabaseVersion holds when this step runs.
    steps.openSystemDatabase = [&systemDatabase](ovisto::TOvistoData& data) {
        ovisto::SystemDatabaseOptions options;
        options.defaultFolder = data.DefaultSystemDatabaseFolder();
        options.admin = ovisto::AdminConnectionSettings();
        options.buildVersion = data.systemDatabaseVersion;
        options.log = data.Sink();
        systemDatabase = std::make_unique<ovisto::SystemDatabase>(data.Ini(), std::move(options));
        ovisto::SystemDatabase& database = *systemDatabase;
        // The gate rereads Server\Debug from the database configuration on each call. It holds a
        // reference into systemDatabase, so it has to be cleared before that object is destroyed.
        data.SetDebugGate([&database] { return database.Config().ReadBoolean("Server\\Debug", false); });
        return database.FOpenBDOvisto();
    };
    ovisto::TOvistoData data(std::move(steps));
    // The system database writes through the data module and uses its ini file: it goes first.
    struct ReleaseSystemDatabaseFirst {
        ovisto::TOvistoData& data;
        std::unique_ptr<ovisto::SystemDatabase>& database;
        // The guard is declared after data, so this destructor runs before data's. It first
        // detaches the debug gate and then destroys the system database while the data module
        // still exists.
        ~ReleaseSystemDatabaseFirst() {
            data.SetDebugGate(nullptr);
            database.reset();
        }
    } releaseSystemDatabaseFirst{data, systemDatabase};

    ovisto::TOvistoConfig config;
    // These lambdas dereference systemDatabase unchecked, so they may only be called once
    // openSystemDatabase has created it.
    config.openConfig = [&systemDatabase] { systemDatabase->OpenConfig(); };
    config.readInteger = [&systemDatabase](const std::string& key, int fallback) {
        return systemDatabase->Config().ReadInteger(key, fallback);
    };
    ovisto::DataModuleLog log(data);
    const ovisto::MinVersionProvider minVersion = [&data] { return data.minimumErpDatabaseVersion.ToString(); };
    const ovisto::FrameServices frame{log, minVersion, data.DataRoot() / "sql", ovisto::AdminConnectionSettings()};
    ovisto::TSessionMethods sessionMethods(ovisto::SessionMethodsContext{
        log,
        [&systemDatabase](const std::function<void(ovisto::fb::Database&)>& use) {
            // Unlike the config lambdas, the session methods report a missing system database with
            // this exception.
            if (!systemDatabase) throw std::runtime_error("La base de datos de sistema no está disponible");
            systemDatabase->WithConnection(use);
        },
        data.Ini(), productVersion, minVersion, ovisto::AdminConnectionSettings(),
        ovisto::SessionMethodsSettingsFromEnvironment()});
    // A new registry is built on every call, over sessionMethods and frame; both are locals that
    // outlive the service object.
    config.serverMethods = [&sessionMethods, &frame] { return ovisto::OvistoServerMethodRegistry(sessionMethods, frame); };

    try {
        ovisto::TOvisto ovisto(data, config, ovisto::TOvistoSettings{});
        // Blocks while the service runs. The service object lives only inside this try, so it is
        // destroyed before the locals it refers to.
        ovisto::svcmgr::RunService(ovisto, pidFile ? &*pidFile : nullptr);
    } catch (const ovisto::StartupError& e) {
        std::cerr << "OvistoSVC: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        // A StartupError is only printed. Any other exception is also written to the data module's
        // log before the program exits with 1.
        data.WriteLog(ovisto::kLogError, "Sistema", "Sistema", std::string("Error iniciando el servicio: ") + e.what());
        std::cerr << "OvistoSVC: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
