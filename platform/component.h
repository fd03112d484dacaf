// The framework's object and component base classes, as far as the system
// uses them: a component has an owner that frees it, and a name.
#ifndef VASTOR_PLATFORM_COMPONENT_H_
#define VASTOR_PLATFORM_COMPONENT_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

class TComponent : public TObject {
 public:
  // An owned component is freed with its owner (unless freed before).
  explicit TComponent(TComponent* owner = nullptr);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }

 private:
  TComponent* owner_;
  std::string name_;
  std::vector<TComponent*> owned_;
};

// A callback bound to an object, as the framework's method pointers are:
// Bind(&form, &TForm1::BackupFile1Progress).
template <class T, class R, class... Args>
std::function<R(Args...)> Bind(T* object, R (T::*method)(Args...)) {
  return [object, method](Args... args) -> R {
    return (object->*method)(std::forward<Args>(args)...);
  };
}

}  // namespace platform

#endif  // VASTOR_PLATFORM_COMPONENT_H_
