// SPDX-License-Identifier: MIT
// The picture shown at any size through one canvas, drawn by the graphics
// card in one pass: each game pixel enlarged by the next whole number up
// with hard edges, and brought down smoothly by the fraction that is
// left, so that every column and row is alike and only one device pixel
// at each of their edges is blended. At a whole-number size nothing is
// blended at all. The taps, the 8-bit weights and their roundings are the
// window's (picture_scaler.cpp); only its whole step is the next number
// down, which blends two pixels at an edge where this blends one.
//
// ZubZabSharpCanvas(canvas) is null where the browser has no WebGL2; the
// page then shows the game's canvas as it is.
'use strict';

var ZubZabSharpCanvas = (function () {
  // One triangle that covers the canvas.
  var VertexShader = '#version 300 es\n' +
    'void main() {\n' +
    '  gl_Position = vec4(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1), 0.0, 1.0);\n' +
    '}\n';

  var FragmentShader = '#version 300 es\n' +
    'precision highp float;\n' +
    'precision highp int;\n' +
    'uniform highp sampler2D picture;\n' +
    'uniform vec2 target;\n' +
    'uniform ivec2 prescale;\n' +
    'out vec4 colour;\n' +
    // The source pixel an output pixel lies on and the next one, and how
    // much of the next it takes in 256ths: its centre in the picture
    // enlarged by whole numbers, rounded to a 256th.
    'ivec3 tap(float centre, float size, int source, int whole) {\n' +
    '  int prescaled = source * whole;\n' +
    '  int at = int(roundEven(centre / size * float(prescaled) * 256.0)) - 128;\n' +
    '  if (at < 0) return ivec3(0);\n' +
    '  int near = min(at >> 8, prescaled - 1);\n' +
    '  int far = min(near + 1, prescaled - 1);\n' +
    '  int first = near / whole, second = far / whole;\n' +
    '  return ivec3(first, second, first == second ? 0 : at & 255);\n' +
    '}\n' +
    'ivec3 pixel(int x, int y) {\n' +
    '  return ivec3(round(texelFetch(picture, ivec2(x, y), 0).rgb * 255.0));\n' +
    '}\n' +
    'ivec3 blend(ivec3 a, ivec3 b, int weight) {\n' +
    '  return (a * (256 - weight) + b * weight + 128) >> 8;\n' +
    '}\n' +
    'void main() {\n' +
    '  ivec2 size = textureSize(picture, 0);\n' +
    '  ivec3 column = tap(gl_FragCoord.x, target.x, size.x, prescale.x);\n' +
    '  ivec3 row = tap(target.y - gl_FragCoord.y, target.y, size.y, prescale.y);\n' +
    '  ivec3 upper = blend(pixel(column.x, row.x), pixel(column.y, row.x), column.z);\n' +
    '  ivec3 lower = row.z == 0 ? upper : blend(pixel(column.x, row.y), pixel(column.y, row.y), column.z);\n' +
    '  colour = vec4(vec3(blend(upper, lower, row.z)) / 255.0, 1.0);\n' +
    '}\n';

  function compile(gl, type, source) {
    var shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    return shader;
  }

  function SharpCanvas(canvas) {
    var gl = canvas.getContext('webgl2', {alpha: false, antialias: false, depth: false, stencil: false,
                                          premultipliedAlpha: false, powerPreference: 'low-power'});
    if (!gl) return null;
    var program = null, texture = null, places = null;
    var width = 0, height = 0;
    var source = null;    // the game's canvas, whose picture this shows
    var drawDue = false;

    function setUp() {
      program = gl.createProgram();
      gl.attachShader(program, compile(gl, gl.VERTEX_SHADER, VertexShader));
      gl.attachShader(program, compile(gl, gl.FRAGMENT_SHADER, FragmentShader));
      gl.linkProgram(program);
      if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return false;
      gl.useProgram(program);
      places = {target: gl.getUniformLocation(program, 'target'), prescale: gl.getUniformLocation(program, 'prescale')};
      gl.bindVertexArray(gl.createVertexArray());
      texture = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, texture);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
      width = height = 0;
      return true;
    }
    if (!setUp()) return null;

    // The picture is drawn once a display frame, however many of its boxes
    // changed: after the task that changed them.
    function requestDraw() {
      if (drawDue) return;
      drawDue = true;
      queueMicrotask(draw);
    }
    function draw() {
      drawDue = false;
      if (width === 0 || gl.isContextLost()) return;
      gl.viewport(0, 0, canvas.width, canvas.height);
      gl.uniform2f(places.target, canvas.width, canvas.height);
      gl.uniform2i(places.prescale, Math.max(1, Math.ceil(canvas.width / width)),
                   Math.max(1, Math.ceil(canvas.height / height)));
      gl.drawArrays(gl.TRIANGLES, 0, 3);
    }

    // All of the game's canvas: when the page is laid out anew.
    function showAll(screen) {
      source = screen;
      if (gl.isContextLost()) return;
      gl.pixelStorei(gl.UNPACK_ROW_LENGTH, 0);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, gl.RGBA, gl.UNSIGNED_BYTE, screen);
      width = screen.width;
      height = screen.height;
      requestDraw();
    }

    // A box of the game's picture has changed: `image` is all of it, as
    // it was put on the game's canvas.
    function show(image, box) {
      if (gl.isContextLost()) return;
      if (image.width !== width || image.height !== height) {
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, image.width, image.height, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
        width = image.width;
        height = image.height;
      }
      gl.pixelStorei(gl.UNPACK_ROW_LENGTH, image.width);
      gl.texSubImage2D(gl.TEXTURE_2D, 0, box.x, box.y, box.width, box.height, gl.RGBA, gl.UNSIGNED_BYTE,
                       image.data, (box.y * image.width + box.x) * 4);
      requestDraw();
    }

    // A lost context (the graphics card was reset) comes back with
    // nothing in it.
    canvas.addEventListener('webglcontextlost', function (event) { event.preventDefault(); });
    canvas.addEventListener('webglcontextrestored', function () {
      if (setUp() && source) showAll(source);
    });

    return {show: show, showAll: showAll};
  }

  return SharpCanvas;
})();
