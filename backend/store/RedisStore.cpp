#include "backend/store/RedisStore.h"

#include <stdexcept>

namespace backend {

std::unique_ptr<Store> OpenRedisStore(const std::string&, const std::string&) {
  throw std::runtime_error("the Redis store is not built yet");
}

}  // namespace backend
