#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_intensity;
uniform sampler2D u_src_tex;
void main() {
    vec4 glow = texture2D(u_texture, v_texCoord);
    vec4 src = texture2D(u_src_tex, v_texCoord);
    gl_FragColor = (src + glow * u_intensity) * v_fragmentColor;
}
