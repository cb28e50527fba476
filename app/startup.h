// The start-up sequence shared by the three faces.
#pragma once
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/app_state.h"

namespace plixa {

struct StartupError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct StartupOptions {
  bool background_tasks = true;  // the mobile server and the chain scheduler (not for `call`)
};

// Runs every start-up step and returns the state; throws StartupError("Failed to initialize AppState: ...").
std::shared_ptr<AppState> setup_app(const std::filesystem::path& data_dir, const StartupOptions& options);

// A normal end: ".running" is removed and "shutdown_clean" written, so the next start sees no crash.
void shutdown_app(AppState& state);

// Background tasks, started by setup_app; each issue that builds one fills it in (app/background.cpp).
void start_background_tasks(const std::shared_ptr<AppState>& state);
void stop_background_tasks();

}  // namespace plixa
