#include "app/scan_task.hpp"

#include "app/runtime.hpp"

namespace pelmora {

Reply scan_task(const char* span_name, std::vector<logging::Field> span_fields,
                const std::function<void()>& start_record, const std::function<Reply()>& body) {
    logging::Span span(span_name, std::move(span_fields));
    start_record();
    Reply answer = fail("");
    auto outcome = runtime::run_blocking([&] { answer = body(); });
    if (!outcome.completed) return fail("Task join error: " + outcome.failure);
    return answer;
}

}  // namespace pelmora
