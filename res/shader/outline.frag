#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_src_tex;
uniform vec4 u_ol_color;
void main() {
    vec4 src = texture2D(u_src_tex, v_texCoord);
    float edge = texture2D(u_texture, v_texCoord).a * (1.0 - src.a);
    gl_FragColor = (src + u_ol_color * edge) * v_fragmentColor;
}
