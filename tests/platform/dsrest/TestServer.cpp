#include "tests/platform/dsrest/TestServer.h"

#include "tests/support/LoopbackServer.h"

#include <stdexcept>

namespace ovisto::dsrest {


std::atomic<int> TestMethods::live{0};

TestMethods::TestMethods(Session& session) : session_(session) { ++live; }
TestMethods::~TestMethods() { --live; }

nlohmann::ordered_json TestMethods::Select(int id, const std::string& usDatos) {
    return {{"id", id}, {"usDatos", usDatos}};
}

nlohmann::ordered_json TestMethods::GetUserSession(int id, std::string& error) {
    session_.set("login", "XNFNSIAI");
    session_.set("id", std::to_string(id));
    error += "!";
    return {{"sid", session_.id()}};
}

bool TestMethods::Conectado() const { return true; }

std::string TestMethods::Remember(const std::string& login) {
    session_.set("LOGIN", login);
    return login;
}

std::string TestMethods::Recall() {
    return session_.value("LOGIN") + "|" + session_.value("login") + "|" + session_.clientAddress();
}

MethodRegistry testMethods() {
    MethodRegistry methods;
    methods.add("Select", &TestMethods::Select)
        .add("GetUserSession", &TestMethods::GetUserSession)
        .add("Conectado", &TestMethods::Conectado)
        .add("Remember", &TestMethods::Remember)
        .add("Recall", &TestMethods::Recall);

    methods.add({"Echo", {ParamKind::Text}, ReturnKind::Text},
                [](CallContext& call) -> MethodResult { return call.text(0); });
    methods.add({"Pair", {ParamKind::Text, ParamKind::Text}, ReturnKind::Json}, [](CallContext& call) -> MethodResult {
        return nlohmann::ordered_json::array({call.text(0), call.text(1)});
    });
    methods.add({"Parse", {ParamKind::Text}, ReturnKind::Json},
                [](CallContext& call) -> MethodResult { return nlohmann::ordered_json::parse(call.text(0)); });
    methods.add({"WithOut", {ParamKind::Text, ParamKind::TextOut}, ReturnKind::Boolean},
                [](CallContext& call) -> MethodResult {
                    call.out(1) = call.text(0) + "-out";
                    return true;
                });
    methods.add({"Nothing", {}, ReturnKind::None}, [](CallContext&) -> MethodResult { return {}; });
    methods.add({"Fail", {}, ReturnKind::Json},
                [](CallContext&) -> MethodResult { throw std::runtime_error("Fallo de prueba: a\xC3\xB1o"); });
    methods.add({"Liar", {}, ReturnKind::Boolean},
                [](CallContext&) -> MethodResult { return std::string("not a boolean"); });
    return methods;
}

ServerSettings testSettings() {
    ServerSettings settings = testing::LoopbackServerSettings(8);
    settings.idleTimeout = std::chrono::seconds(10);
    return settings;
}

std::unique_ptr<Server> startTestServer(ServerSettings settings) {
    auto server = std::make_unique<Server>(std::move(settings), testMethods(),
                                           [](Session& session) { return std::make_unique<TestMethods>(session); });
    server->start();
    return server;
}

}  // namespace ovisto::dsrest
