// SPDX-License-Identifier: MIT
// The picture in one canvas, in one pass on the graphics card: enlarged by
// the next whole number up with hard edges, then smoothly down by the rest,
// so one device pixel at each edge is blended (none at a whole size). Null
// without WebGL2 or where the CPU draws it, at many times the 2D's cost.
'use strict';

var ZubZabSharpCanvas = function (canvas) {
  var gl = document.createElement('canvas').getContext('webgl2');
  var info = gl && gl.getExtension('WEBGL_debug_renderer_info');
  if (!gl || info && /SwiftShader|llvmpipe|softpipe|Software/i.test(gl.getParameter(info.UNMASKED_RENDERER_WEBGL))) return null;
  gl = canvas.getContext('webgl2', {alpha: false, antialias: false, depth: false});
  if (!gl) return null;
  var w, h, at, source, due;
  function set() {
    var p = gl.createProgram();
    [[gl.VERTEX_SHADER, 'void main(){gl_Position=vec4(float((gl_VertexID&1)*4-1),float((gl_VertexID&2)*2-1),0,1);}'],
     [gl.FRAGMENT_SHADER, 'precision highp float;uniform sampler2D t;uniform vec2 n,s;out vec4 o;void main(){vec2 k=vec2(textureSize(t,0)),' +
      'u=vec2(gl_FragCoord.x,n.y-gl_FragCoord.y)/n*k,f=fract(u)-.5,r=.5-.5/s;o=texture(t,(floor(u)+.5+(f-clamp(f,-r,r))*s)/k);}']
    ].forEach(function (part) {
      var shader = gl.createShader(part[0]);
      gl.shaderSource(shader, '#version 300 es\n' + part[1]);
      gl.compileShader(shader);
      gl.attachShader(p, shader);
    });
    gl.linkProgram(p);
    gl.useProgram(p);
    at = {n: gl.getUniformLocation(p, 'n'), s: gl.getUniformLocation(p, 's')};
    gl.bindVertexArray(gl.createVertexArray());
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
    w = h = 0;
    return gl.getProgramParameter(p, gl.LINK_STATUS);
  }
  if (!set()) return null;

  // Once a frame, after the task that changed the picture.
  function draw() {
    due = false;
    if (!w || gl.isContextLost()) return;
    gl.viewport(0, 0, canvas.width, canvas.height);
    gl.uniform2f(at.n, canvas.width, canvas.height);
    gl.uniform2f(at.s, Math.ceil(canvas.width / w), Math.ceil(canvas.height / h));
    gl.drawArrays(gl.TRIANGLES, 0, 3);
  }
  // All of the game's canvas, or `box` of its picture `image`.
  function show(image, box) {
    if (gl.isContextLost()) return;
    var T = gl.TEXTURE_2D, A = gl.RGBA, B = gl.UNSIGNED_BYTE;
    gl.pixelStorei(gl.UNPACK_ROW_LENGTH, box ? image.width : 0);
    if (!box || image.width !== w || image.height !== h) {
      w = image.width;
      h = image.height;
      if (box) gl.texImage2D(T, 0, gl.RGBA8, w, h, 0, A, B, null);
      else gl.texImage2D(T, 0, gl.RGBA8, A, B, source = image);
    }
    if (box) gl.texSubImage2D(T, 0, box.x, box.y, box.width, box.height, A, B, image.data, (box.y * w + box.x) * 4);
    if (!due) queueMicrotask(draw);
    due = true;
  }
  // A lost context (the card was reset) comes back empty.
  canvas.addEventListener('webglcontextlost', function (event) { event.preventDefault(); });
  canvas.addEventListener('webglcontextrestored', function () { if (set() && source) show(source); });
  return {show: show};
};
