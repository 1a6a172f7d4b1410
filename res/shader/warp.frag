#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float f_dtheta;
uniform vec2 v_center;
void main() {
    vec2 d = v_texCoord - v_center;
    float r = length(d);
    float a = atan(d.y, d.x) + f_dtheta * (1.0 - r);
    vec2 uv = v_center + vec2(cos(a), sin(a)) * r;
    gl_FragColor = texture2D(u_texture, uv) * v_fragmentColor;
}
