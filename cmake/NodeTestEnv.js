// Test programs under Node see Node's environment (GoogleTest's shard variables, TMPDIR, …);
// emscripten otherwise gives a program a made-up one.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function() {
  for (var name in process.env) ENV[name] = process.env[name];
});
