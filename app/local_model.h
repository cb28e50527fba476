// The assistant's optional language model: a generate service on this machine (port 11434), asked where something
// is in the program when none of the page's canned answers fits. The page cannot reach it itself (its content
// security policy has no address for it), so it asks through a command, which runs on a worker.
#pragma once
#include <chrono>
#include <optional>
#include <string>

namespace plixa {

// The model's answer to a question, trimmed, or none when there is no usable answer: no service listening, a
// status other than success, no reply within 10 s, a reply that is not JSON or has no text `response`, or an
// answer that is empty once trimmed. Never throws for what the service does.
std::optional<std::string> ask_local_model(const std::string& question);

// The request body the service is sent for a question.
std::string local_model_request(const std::string& question);

// Tests only: another address and time-out for the service (an empty URL restores the defaults).
void set_local_model_endpoint_for_tests(const std::string& url, std::chrono::milliseconds timeout);

}  // namespace plixa
