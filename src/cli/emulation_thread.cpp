#include "cli/emulation_thread.h"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <string>

#include "common/panic.h"

namespace vh {

namespace {

struct ThreadJob {
  const std::function<void()>* body;
  std::exception_ptr failure;
};

void* thread_main(void* raw) {
  auto* job = static_cast<ThreadJob*>(raw);
  try {
    (*job->body)();
  } catch (...) {
    job->failure = std::current_exception();
  }
  return nullptr;
}

}  // namespace

void cli_run_on_emulation_thread(const std::function<void()>& body) {
  ThreadJob job{&body, nullptr};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int err = pthread_attr_setstacksize(&attr, kEmulationStackBytes);
  pthread_t thread;
  if (!err) err = pthread_create(&thread, &attr, &thread_main, &job);
  pthread_attr_destroy(&attr);
  if (err) panic("cannot start the emulation thread: " + std::string(std::strerror(err)));
  pthread_join(thread, nullptr);
  if (job.failure) std::rethrow_exception(job.failure);
}

}  // namespace vh
