// zavtool's command groups. Each file registers its subcommands on the app.
#pragma once
#include <CLI/CLI.hpp>
#include <stdexcept>
#include <string>

// Exit statuses: 0 all went well, 1 the input has problems, 2 usage or input/output error.
constexpr int TOOL_OK = 0;
constexpr int TOOL_PROBLEMS = 1;
constexpr int TOOL_USAGE = 2;

// Thrown by a command to end zavtool with a message on standard error and a status.
struct ToolError : std::runtime_error {
    int status;
    ToolError(int s, const std::string& message) : std::runtime_error(message), status(s) {}
};

// A command's callback stores its exit status here.
extern int toolStatus;

void AddDatCommands(CLI::App& app);
void AddMathCommand(CLI::App& app);
void AddZoneCommands(CLI::App& app);
void AddTexCommands(CLI::App& app);
void AddPicCommands(CLI::App& app);
void AddPalCommands(CLI::App& app);
void AddBuildCommand(CLI::App& app);
void AddCheckCommand(CLI::App& app);
void AddMapCommand(CLI::App& app);
void AddSoundCommands(CLI::App& app);
