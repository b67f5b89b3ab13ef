greetingLoads = (greetingLoads or 0) + 1
return { text = "hello" }
