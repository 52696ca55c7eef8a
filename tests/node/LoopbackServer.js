// A loopback HTTP server for the programs that check the browser twins under Node: the program
// starts once it listens, and finds its port in Module.loopbackPort.
//   POST /echo          200, the request's body back; x-echo: the request's x-test header
//   POST /status/503    503 "busy"
//   POST /slow          never answers
//   POST /redirect      302 to /echo
//   POST /big           200 with 5,000 bytes
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function() {
  addRunDependency("loopback-server");
  var server = require("http").createServer(function(request, response) {
    var chunks = [];
    request.on("data", function(c) { chunks.push(c); });
    request.on("end", function() {
      var body = Buffer.concat(chunks);
      if (request.url === "/echo") {
        response.writeHead(200, {"Content-Type": "application/octet-stream", "X-Echo": request.headers["x-test"] || ""});
        response.end(body);
      } else if (request.url === "/status/503") {
        response.writeHead(503, {"Content-Type": "text/plain"});
        response.end("busy");
      } else if (request.url === "/slow") {
        // no answer
      } else if (request.url === "/redirect") {
        response.writeHead(302, {"Location": "/echo"});
        response.end();
      } else if (request.url === "/big") {
        response.writeHead(200, {"Content-Type": "text/plain"});
        response.end("x".repeat(5000));
      } else {
        response.writeHead(404);
        response.end();
      }
    });
  });
  server.listen(0, "127.0.0.1", function() {
    Module.loopbackPort = server.address().port;
    server.unref();  // the program ends when its checks do
    removeRunDependency("loopback-server");
  });
});
